// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the X window manager tells a client about the frame it will put
// round a window that is not shown yet (_NET_REQUEST_FRAME_EXTENTS).

#include <QMargins>

#include <optional>

class QWidget;

namespace kemlot::ui {

// Asks the window manager which frame it will give the window (created for
// the question). False off X, or where the manager does not take the question.
bool askFrameExtents(QWidget &window);

// The answer on the window, where it has come by now; never waits for it.
std::optional<QMargins> frameExtentsAnswer(const QWidget &window);

} // namespace kemlot::ui
