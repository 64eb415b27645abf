// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's one entry in the desktop's task bar.

class QWidget;

namespace kemlot::ui {

// The window gets no task-bar entry of its own (the window manager's
// skip-taskbar state); before it is first shown. Nothing off X.
void skipTaskBar(QWidget &window);

} // namespace kemlot::ui
