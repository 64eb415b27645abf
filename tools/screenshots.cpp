// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws every window of the game into PNG files, for the README:
//   screenshots OUTPUT_FOLDER
// Run it under a real X server (scripts/screenshots starts Xvfb).

#include "support/Controls.h"
#include "support/MatchDriver.h"
#include "support/Program.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Help.h"
#include "ui/Look.h"
#include "ui/Main.h"
#include "ui/Name.h"
#include "ui/Options.h"
#include "ui/Placement.h"
#include "ui/Records.h"
#include "ui/SplScr.h"
#include "ui/Stat.h"
#include "ui/Win.h"
#include "ui/WindowStack.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kemlot::ui;
using kemlot::driver::control;

namespace {

// Shows the window and grabs it into a file. It returns false if the window is not exposed within
// Qt's default timeout or the file cannot be written. The window stays shown afterwards, so a
// caller that wants it gone hides it.
bool save(QWidget &window, const QString &path)
{
    showWindow(window);
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // Runs the event loop a little longer, so that events still pending after the exposure are
    // handled before the grab.
    QTest::qWait(50);
    return window.grab().save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Counted after QApplication has taken Qt's own options, such as -platform, out of argc and
    // argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    setUpApplication();
    endProcess = [] {};
    // The folder has to exist already: QDir only builds the paths, and a save into a missing
    // folder fails.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    kemlot::driver::Program program;

    // Gathered with &=, which does not short-circuit, so one failed picture still lets the later
    // ones be drawn.
    bool ok = true;
    // Calls the timer's handler directly, so the splash advances twenty ticks without waiting for
    // them.
    for (int tick = 0; tick < 20; ++tick)
        frmSplScr->Timer1Timer();
    ok &= save(*frmSplScr, out.filePath("splash.png"));
    hideWindow(*frmSplScr);

    // A match half played, then one finished, so the texts are filled.
    kemlot::Game &game = frmKemlot->game();
    game.StartMatch("Anna", "Boris");
    ok &= kemlot::driver::playMatch(game, {7, 10, 13, 16, 19, 22, 25, 28, 31, 34},
                                    {5, 7, 9, 11, 13, 15, 17, 19, 21, 23});
    // Starts anew after the finished match; four presses against three leave this one under way
    // for the game's picture.
    game.StartMatch("Anna", "Boris");
    ok &= kemlot::driver::pressAll(game, kemlot::Player1Key, {11, 12, 13, 14});
    ok &= kemlot::driver::pressAll(game, kemlot::Player2Key, {23, 22, 21});
    ok &= save(*frmKemlot, out.filePath("game.png"));
    ok &= save(*frmName, out.filePath("names.png"));
    ok &= save(*frmOptions, out.filePath("options.png"));
    ok &= save(*frmWin, out.filePath("result.png"));
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    ok &= save(*frmStat, out.filePath("statistic.png"));
    control<QAction>(*frmKemlot, "Records1")->trigger();
    control<QRadioButton>(*frmRecords, "RadioButton5")->setChecked(true);
    ok &= save(*frmRecords, out.filePath("records.png"));
    ok &= save(*frmHelp, out.filePath("help.png"));
    ok &= save(*frmAbout, out.filePath("about.png"));

    // A match whose records cannot be saved: a folder stands where they belong.
    hideWindow(*frmWin);
    // The file goes first, since mkdir fails where the name is already taken.
    QFile::remove(program.recordsPath());
    QDir(program.dir.path()).mkdir("stat.stt");
    game.StartMatch("Anna", "Boris");
    // With parentheses each list is ten equal numbers, ten 3s and ten 4s; braces would make a list
    // of two.
    ok &= kemlot::driver::playMatch(game, QList<int>(10, 3), QList<int>(10, 4));
    QWidget *message = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MessageWindow") && w->isVisible())
            message = w;
    // Without a visible message the && stops before the null pointer is used, and the run counts
    // as failed.
    ok &= message && save(*message, out.filePath("not-saved.png"));
    return ok ? 0 : 1;
}
