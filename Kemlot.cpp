// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Kemlot: a two-player reaction game for one keyboard.

#include "core/RecordsFile.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/DisplayProbe.h"
#include "ui/Main.h"
#include "ui/SplScr.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <optional>
#include <vector>

int main(int argc, char *argv[])
{
    // Read before any window system is needed: --help works without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    using Action = kemlot::ui::CommandLine::Action;
    const kemlot::ui::CommandLine line = kemlot::ui::readCommandLine(arguments);
    if (line.action != Action::Play) {
        std::fputs(qPrintable(line.text), line.action == Action::Refuse ? stderr : stdout);
        return line.action == Action::Refuse ? kemlot::ui::UsageStatus : 0;
    }

    kemlot::ui::preferX11(line.platform, line.display);
    // Qt would abort without a display to open; the player gets one line.
    // Qt is handed the one platform that answered: told of one that does
    // not answer, it would wait for it for ever.
    const kemlot::ui::DisplayChoice display = kemlot::ui::displayChoice(line.platform, line.display);
    const kemlot::ui::FoundDisplay found = kemlot::ui::findDisplay(display);
    if (!found.unusable.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(found.unusable));
        return kemlot::ui::NoDisplayStatus;
    }
    if (!found.fellBack.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(found.fellBack));
    // Given up on, an X server is reached by nothing else in the process:
    // without a session bus address libdbus asks the server in DISPLAY for
    // one (X11 autolaunch), and a server that never answers would hang Qt's
    // accessibility bridge as it starts.
    if (found.leftX)
        qunsetenv("DISPLAY");
    std::vector<char *> qtArguments = kemlot::ui::withoutPlatformOption(argc, argv);
    if (!found.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", found.platform);
    int qtCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    std::optional<kemlot::ui::DisplayStartGuard> starting(std::in_place, display);
    QApplication app(qtCount, qtArguments.data());
    starting.reset();
    // The window class (WM_CLASS "kemlot", "kemlot") and the desktop entry the
    // desktop groups the windows by; window captions stay as they are.
    QApplication::setApplicationName(QStringLiteral("kemlot"));
    QApplication::setApplicationVersion(QStringLiteral(KEMLOT_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.kemlot.Kemlot"));
    // Started from the desktop's menu, the game keeps its records in the
    // user's data folder; from a terminal, in the folder it was started in.
    QString folderTrouble;
    if (QString reason; line.dataFolder && !kemlot::ui::enterDesktopDataFolder(&reason)) {
        folderTrouble =
            QStringLiteral("The records cannot be kept in\n%1\n(%2); they are kept in\n%3\ninstead.")
                .arg(kemlot::ui::desktopDataFolder(), reason, QDir::currentPath());
        std::fprintf(stderr, "kemlot: cannot keep the records in %s (%s); they stay in %s\n",
                     qPrintable(kemlot::ui::desktopDataFolder()), qPrintable(reason),
                     qPrintable(QDir::currentPath()));
    }
    kemlot::ui::setUpApplication();

    const kemlot::ui::Windows windows(kemlot::RecordsFileName);
    // Started from the desktop's menu, the player has no terminal to read.
    if (!folderTrouble.isEmpty())
        kemlot::ui::frmKemlot->tellAtFirstShow(QStringLiteral("Records folder"), folderTrouble);
    kemlot::ui::frmSplScr->show();
    return QApplication::exec();
}
