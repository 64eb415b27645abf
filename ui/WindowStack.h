// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's top-level windows front to back: showing one brings it to
// the front with the keyboard; hiding the one that had the keyboard hands
// it to the frontmost of the others.

class QWidget;

namespace kemlot::ui {

// Shows a window (placed by its rule the first time), brings it to the
// front and gives it the keyboard; a visible window is only brought forward.
void showWindow(QWidget &window);

// As showWindow, but the window takes the keyboard once the event that
// showed it is done, and only if no other window came up in front of it
// meanwhile (a message over the result): then it takes it as that one
// hides. Each window takes the keyboard once, and a screen reader reads
// each once, the front one first.
void showWindowKeyboardLater(QWidget &window);

// Brings a window to the front, leaving the keyboard where it is.
void raiseWithoutKeyboard(QWidget &window);

// Hides a window; when it had the keyboard, the frontmost of the program's
// other visible windows takes it.
void hideWindow(QWidget &window);

// The window shares the program's task-bar entry instead of having one of
// its own; it takes effect each time showWindow shows it.
void shareTaskBarEntry(QWidget &window);

// A window took the keyboard, by the program or by the user: it is now the
// front of the order. The application's event watcher calls it.
void noteActivated(QWidget &window);

} // namespace kemlot::ui
