// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Whether the window system the program is about to open answers at all,
// asked before anything else is set up: without one the program says so in
// one line and ends, where Qt would abort.

#include <QByteArray>
#include <QString>

namespace kemlot::ui {

// What the program is about to open: the platforms Qt will try, in order
// ("xcb", "wayland", "xcb;wayland", or empty for Qt's default, X), and the
// displays they open.
struct DisplayChoice
{
    QByteArray platforms;
    QByteArray display;        // X: DISPLAY, or -display
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray runtimeDir;     // XDG_RUNTIME_DIR, where Wayland's sockets are
};

// The choice of this process: its environment, and the -platform and
// -display options it was given (empty where not given).
DisplayChoice displayChoice(const QString &platformOption, const QString &displayOption);

// How long an X server may take to answer a new connection.
inline constexpr int DisplayAnswerMs = 5000;

// What the platforms to try found, tried in order: the first that can be
// opened (with its options), or one that needs no display (offscreen);
// where none can, the line to print, naming the display or displays
// tried. fellBack is the one line to print where one before it could not
// be opened. An X connection that answered is kept open until the end of
// the DisplayStartGuard that follows. leftX says that an X server was
// tried and given up on for another platform.
struct FoundDisplay
{
    QByteArray platform;
    QString unusable;
    QString fellBack;
    bool leftX = false;
};
FoundDisplay findDisplay(const DisplayChoice &choice, int answerMs = DisplayAnswerMs);

// The exit status when there is no display to play on.
inline constexpr int NoDisplayStatus = 1;

// Held while the application object is made. The display answered when it
// was asked, but Qt may still fail to start on it (a server that went away
// a moment later, a platform plugin missing): then one line and the same
// status, not Qt's abort.
// Qt's messages meanwhile are held back and printed once it is made.
class DisplayStartGuard
{
public:
    explicit DisplayStartGuard(const DisplayChoice &choice);
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard &) = delete;
    DisplayStartGuard &operator=(const DisplayStartGuard &) = delete;
};

} // namespace kemlot::ui
