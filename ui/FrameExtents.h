// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the X window manager tells a client about the frame it will put
// round a window that is not shown yet (_NET_REQUEST_FRAME_EXTENTS), and
// where a window it has let go stands.

#include <QMargins>
#include <QPoint>

#include <optional>

class QWidget;

namespace kemlot::ui {

// Asks the window manager which frame it will give the window (created for
// the question). False off X, or where the manager does not take the question.
bool askFrameExtents(QWidget &window);

// The answer on the window, where it has come by now; never waits for it.
std::optional<QMargins> frameExtentsAnswer(const QWidget &window);

// Puts the client area of a window that is off the screen at a place, on
// the server itself: a window manager that let the window go may have left
// it elsewhere, and Qt, not told yet, would map it there. Nothing off X.
void putHiddenWindowAt(QWidget &window, QPoint place);

} // namespace kemlot::ui
