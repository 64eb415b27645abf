// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The keyboard as the game sees it: its own key codes, and telling the
// keys the keyboard repeats while they are held from real presses.

#include <cstdint>

class QKeyEvent;
class QWidget;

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

// Whether a key press or release may act in the widget it goes to. A key
// acts only in the window it went down in: a key that went down before the
// window was shown, or before it took the keyboard, never acts there, not
// its repeats (marked by Qt or not), not its release. Nor does Space,
// Enter or Esc act in a window within its guard time after it appeared,
// nor later while that key is held. The application's event watcher asks
// it for every key event.
bool keyEventActs(const QWidget &target, const QKeyEvent &event);

// The window takes no key activation for a while each time it is shown
// (the mouse works at once): no player reads and answers a window faster.
void guardKeysAfterShow(QWidget &window, int ms);
inline constexpr int KeyGuardMs = 500;
// The watcher tells that a window was shown, for its guard time.
void noteShown(QWidget &window);

} // namespace kemlot::ui
