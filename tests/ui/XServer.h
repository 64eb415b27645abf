// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the window tests ask of a real X server: key events made by the
// server itself (XTest), and where it shows a window. Kept apart from the
// Qt headers, which the X headers' macros would break.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <Qt>

#include <optional>

class QWidget;

namespace fixture {

// Whether the program runs on an X server that takes made-up key events.
bool serverKeysAvailable();
// Whether the server's keyboard focus is on the window: Qt may take a window
// for active a moment before the window manager has given it the focus.
bool serverFocusOn(const QWidget &window);
// The key goes down or up as if on the keyboard; the server repeats a key
// held down as it repeats real ones. Space, Enter, Backspace, Down, Esc,
// Tab, the key above it (QuoteLeft) and Alt.
void serverKey(Qt::Key key, bool press);
// Whether a window manager runs on the server (it says so on the root window).
bool windowManagerRuns();
// Where the window manager stacks the window among the program's and
// others' windows, from the bottom; -1 where it does not know it.
int stackingPlace(const QWidget &window);

// Turns the server's own repeats of held keys on or off; whether they were on.
bool serverAutoRepeat(bool on);
// A repeat pair of a held key as a busy machine may deliver it: the
// release reaches the program alone, the press a fraction of a
// millisecond later, mostly within the same millisecond of server time.
void serverRepeatApart(Qt::Key key);

// The states a window's _NET_WM_STATE holds ("_NET_WM_STATE_SKIP_TASKBAR"),
// as the window manager keeps them; nothing off X.
std::optional<QStringList> windowStates(const QWidget &window);

// The server's screen, in its own (device) pixels; nothing off X.
std::optional<QRect> screenArea();
// Where the server shows a window's client area on the screen, whatever
// Qt believes, in device pixels; nothing off X or while the window is not
// on the screen.
std::optional<QRect> screenClient(const QWidget &window);
std::optional<QPoint> screenPosition(const QWidget &window);
// A window's outer rectangle as the server and the window manager show it,
// in device pixels: the client area where the server has it, grown by the frame the window
// manager says it put round it (_NET_FRAME_EXTENTS). Nothing off X or
// while the window is not on the screen.
std::optional<QRect> screenFrame(const QWidget &window);
// The window manager moves the window by so much, frame and all, as when
// the player drags it (_NET_MOVERESIZE_WINDOW, as a pager asks).
void windowManagerMoves(const QWidget &window, QPoint by);

// The places where the server shows a bare X window (no Qt, no toolkit) of
// the size that asks to stand at `place`, from its map on, before the one
// where it stays: what the window manager does to every window it maps.
// Nothing off X.
QList<QPoint> windowManagerDetours(QPoint place, QSize size);

} // namespace fixture
