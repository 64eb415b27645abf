// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One whole game in a process of its own, for the tests of games that
// share a records file:
//   game_process RECORDS_PATH START_MS NAME1 NAME2
// Shows the game window, starts a match of NAME1 and NAME2, makes every
// press but player 2's last with key events, makes that one at START_MS
// (milliseconds since the epoch), and exits 0 once the result is shown
// with no "Records not saved" message; 1 otherwise.

#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/SplScr.h"
#include "ui/Win.h"
#include "ui/WindowStack.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>

#include <cstdio>

using namespace kemlot::ui;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: game_process RECORDS_PATH START_MS NAME1 NAME2\n");
        return 2;
    }
    setUpApplication();
    endProcess = [] {};
    const Windows windows(QString::fromLocal8Bit(argv[1]));
    frmSplScr->Timer1.stop();
    showWindow(*frmKemlot);
    if (!QTest::qWaitForWindowExposed(frmKemlot))
        return 1;
    frmKemlot->game().StartMatch(argv[3], argv[4]);
    for (int i = 0; i < 19; ++i) {
        QTest::qWait(3);
        QTest::keyClick(frmKemlot, i % 2 ? Qt::Key_Return : Qt::Key_Space);
    }
    while (QDateTime::currentMSecsSinceEpoch() < std::atoll(argv[2]))
        QTest::qWait(1);
    QTest::keyClick(frmKemlot, Qt::Key_Return);
    if (frmKemlot->game().state().Playing || !frmWin->isVisible()) {
        std::fprintf(stderr, "%s: the match did not end\n", argv[3]);
        return 1;
    }
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MessageWindow") && w->isVisible()) {
            std::fprintf(stderr, "%s: records not saved\n", argv[3]);
            return 1;
        }
    return 0;
}
