// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One whole game in a process of its own, for the tests of games that
// share a records file:
//   game_process RECORDS_PATH START_MS NAME1 NAME2 [--expect TEXT] [--as UID:GID[:GROUP]]
// Shows the game window, starts a match of NAME1 and NAME2, makes every
// press but player 2's last with key events, makes that one at START_MS
// (milliseconds since the epoch), and then quits as a player does, with
// "Exit" from the menu. It prints how long the result took to come up after the last
// press ("result after N ms") and the text of every message window, and
// exits 0 once the result is shown and, with --expect, a message that
// says TEXT is shown too, or, without it, none is; 1 otherwise. With --as
// it first becomes that user.

#include "support/Controls.h"
#include "support/Users.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/SplScr.h"
#include "ui/Win.h"
#include "ui/WindowStack.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace kemlot::ui;
using kemlot::driver::control;

int main(int argc, char *argv[])
{
    if (!kemlot::driver::takeUserOption(argc, argv, "game_process"))
        return 2;
    QByteArray expected;
    if (argc >= 3 && std::strcmp(argv[argc - 2], "--expect") == 0) {
        expected = argv[argc - 1];
        argc -= 2;
    }
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: game_process RECORDS_PATH START_MS NAME1 NAME2 [--expect TEXT] [--as ...]\n");
        return 2;
    }
    setUpApplication();
    bool ended = false;
    endProcess = [&ended] { ended = true; };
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
    QElapsedTimer sinceLastPress;
    sinceLastPress.start();
    QTest::keyClick(frmKemlot, Qt::Key_Return);
    const qint64 resultMs = sinceLastPress.elapsed(); // the save is made before the press returns
    std::printf("result after %lld ms\n", static_cast<long long>(resultMs));
    if (frmKemlot->game().state().Playing || !frmWin->isVisible()) {
        std::fprintf(stderr, "%s: the match did not end\n", argv[3]);
        return 1;
    }
    QTest::qWait(20);
    bool told = false;
    int messages = 0;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MessageWindow") && w->isVisible()) {
            ++messages;
            const QString text = w->findChild<QLabel *>(QStringLiteral("Text"))->text();
            std::printf("message: %s\n", qPrintable(text));
            told = told || (!expected.isEmpty() && text.contains(QString::fromUtf8(expected)));
        }
    control<QAction>(*frmKemlot, "N2")->trigger(); // the player quits: "Exit"
    std::fflush(stdout);
    if (!ended) {
        std::fprintf(stderr, "%s: \"Exit\" did not end the game\n", argv[3]);
        return 1;
    }
    if (expected.isEmpty() ? messages != 0 : !told) {
        std::fprintf(stderr, "%s: %s\n", argv[3], expected.isEmpty() ? "records not saved" : "not told");
        return 1;
    }
    return 0;
}
