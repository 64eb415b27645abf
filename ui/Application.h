// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program as a whole on its desktop: which window system it runs on,
// its set-up before the first window, and ending it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace kemlot::ui {

// The windows place themselves, stay above one another and hand the
// keyboard on, which an X server lets a program do and Wayland does not.
// On a Wayland desktop that also runs X (XWayland) the game takes X, unless
// the user chose a platform with QT_QPA_PLATFORM; Wayland stays the fallback,
// and is the platform where there is no X.
// Returns the platforms to try, in order, or nothing to leave Qt's choice
// alone; display is the X display the game was told of (-display, else
// DISPLAY).
QByteArray platformFor(QByteArrayView chosen, QByteArrayView display, QByteArrayView waylandDisplay,
                       QByteArrayView sessionType);
// Applies that to this process, with the -platform and -display it was
// given (empty where not); before the application object is made.
void preferX11(const QString &platformOption, const QString &displayOption);

// The compiled-in pictures, the fonts, style and application font the
// windows are laid out for, the one watcher of the program's events, and
// the program's icon once the first window has been drawn.
void setUpApplication();

// The folder a game started from the desktop's menu runs in, so that its
// records are there: kemlot in the user's data folder ($XDG_DATA_HOME
// where it is an absolute path, ~/.local/share otherwise).
QString desktopDataFolder();
// Makes that folder where it is missing and runs the process in it; false
// (with the reason) when it can be neither made nor entered, and the
// process stays where it was.
bool enterDesktopDataFolder(QString *reason = nullptr);

// Ends the process at once, with nothing saved. Tests replace it.
extern std::function<void()> endProcess;

} // namespace kemlot::ui
