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

// The answer on the window, where it has come by now, in the screen's own
// (device) pixels as the window manager counts; never waits for it.
std::optional<QMargins> frameExtentsAnswer(const QWidget &window);

// Where the window manager last said it put the client area of a window,
// in device pixels: it tells a window it moves, in the screen's
// coordinates (a synthetic ConfigureNotify), and Qt keeps only the nearest
// logical pixel of that. Heard once hearWindowManagerMoves has been called;
// nothing off X, or while the window manager has said nothing of the window.
void hearWindowManagerMoves();
std::optional<QPoint> placeWindowManagerSaid(const QWidget &window);

// Puts the client area of a window that is off the screen at a place, in
// device pixels, on the server itself: a window manager that let the window
// go may have left it elsewhere, and Qt, not told yet, would map it there.
// Nothing off X.
void putHiddenWindowAt(QWidget &window, QPoint place);

} // namespace kemlot::ui
