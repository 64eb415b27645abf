#pragma once

// The keyboard as the game sees it: its own key codes, and telling the
// keys the keyboard repeats while they are held from real presses.

#include <cstdint>

class QKeyEvent;

namespace kemlot::ui {

// The game's key codes: Space 32, Return and keypad Enter 13, Escape 27;
// every other key 0.
std::uint16_t keyCode(const QKeyEvent &event);

// A key press that the keyboard repeats while the key is held. Qt marks one
// only when the release and press that X repeats with have both reached it
// together, which on a busy machine they may not have; the two also carry
// the same time stamp, which this looks at too.
bool isRepeat(const QKeyEvent &event);

// Keeps the last key release the program was sent, in whichever window;
// the application's event watcher calls it for every release.
void noteKeyRelease(const QKeyEvent &event);

} // namespace kemlot::ui
