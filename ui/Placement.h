// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the windows stand: centred on the desktop by their outer size,
// frame included, before they are first shown.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kemlot::ui {

// The desktop the windows are centred on: the primary monitor. (Qt's
// whole virtual desktop may span monitors side by side, or an L.)
QRect desktopArea();

// The game and splash windows centre themselves at creation: halves of
// the desktop's width and height less halves of the outer size, truncated
// toward zero, from the desktop's corner.
QPoint creationPlace(QRect desktop, QSize outer);
// Every other window is centred the first time it is shown, never placed
// above or left of the desktop's corner.
QPoint firstShowPlace(QRect desktop, QSize outer);

// A window's outer size with its frame: the one it has, else the one it
// is expected to get; in Qt's logical pixels, the frame rounded to them.
QSize outerSize(const QWidget &window);

// Moves the game or splash window to its creation place; showing it later
// keeps that place. A framed window also asks the window manager which
// frame it will get, so that the answer is in when it is first shown: once
// the first window has been drawn, since the question needs the window
// made on the X server.
void placeAtCreation(QWidget &window);

// Puts a window where its rule says before it is first shown, by the outer
// size it will have; before it is shown again, where it was when it hid.
void placeBeforeShow(QWidget &window);

// As at start-up: no window has been framed yet and nobody has been asked.
// For tests.
void forgetFrames();
// Whether the window manager has been asked for the frame and its answer
// has come, or it could not be asked (no window manager that takes the
// question). For tests.
bool frameQuestionSettled();

} // namespace kemlot::ui
