// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Work the program's first drawing need not wait for: the first window on
// the screen is the one the player waits for, and every request to the X
// server before it delays it.

#include <functional>

namespace kemlot::ui {

// Runs work once a window of the program has been drawn for the first time.
// Where a window the window manager frames is shown before that, the work
// runs as it is shown, before it is mapped, since such a window may need
// it. Once a window has been drawn, work runs at once.
void afterFirstDrawing(std::function<void()> work);

// As at start-up: nothing drawn yet, and the work that waited dropped.
// For tests.
void forgetFirstDrawing();

} // namespace kemlot::ui
