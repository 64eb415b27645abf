// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's command line, read before any window system is needed:
// its own options, and Qt's, which the application object takes.

#include <QString>
#include <QStringList>

#include <vector>

namespace kemlot::ui {

struct CommandLine
{
    enum class Action { Play, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Play;
    // The records go in the user's data folder (the desktop's menu starts the game so).
    bool dataFolder = false;
    // Qt's -platform and -display, where given: the window system to open.
    QString platform;
    QString display;
    // What to print: the usage, the version line, or the one-line error.
    QString text;
};

// Reads the arguments, the program's name first.
CommandLine readCommandLine(const QStringList &arguments);

// The arguments for the application object without -platform and its
// name, where the platform to open is handed to Qt on its own.
std::vector<char *> withoutPlatformOption(int argc, char *argv[]);

// The exit status of a command line refused.
inline constexpr int UsageStatus = 2;

} // namespace kemlot::ui
