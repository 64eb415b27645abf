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
#include <QIcon>

#include <cstdio>
#include <optional>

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

    kemlot::ui::preferX11();
    // Qt would abort without a display to open; the player gets one line.
    const kemlot::ui::DisplayChoice display = kemlot::ui::displayChoice(line.platform, line.display);
    if (const QString unusable = kemlot::ui::unusableDisplay(display); !unusable.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(unusable));
        return kemlot::ui::NoDisplayStatus;
    }
    std::optional<kemlot::ui::DisplayStartGuard> starting(std::in_place, display);
    QApplication app(argc, argv);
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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));

    const kemlot::ui::Windows windows(kemlot::RecordsFileName);
    // Started from the desktop's menu, the player has no terminal to read.
    if (!folderTrouble.isEmpty())
        kemlot::ui::frmKemlot->tellAtFirstShow(QStringLiteral("Records folder"), folderTrouble);
    kemlot::ui::frmSplScr->show();
    return QApplication::exec();
}
