// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingPort.h"
#include "core/CodePage.h"
#include "core/Game.h"
#include "core/Journal.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "support/Files.h"
#include "support/MatchDriver.h"
#include "support/Waiting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <fcntl.h>

using namespace kemlot;
using kemlot::driver::HeldLock;

// AddressSanitizer holds freed memory back on purpose, so memory use says
// nothing about leaks there (LeakSanitizer checks those instead).
#if defined(__SANITIZE_ADDRESS__)
#define KEMLOT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested on a line of its own, because a preprocessor that lacks __has_feature could not parse the
// call even behind a defined() check on the same line.
#define KEMLOT_ASAN 1
#endif
#endif

namespace {

// A fresh game, as a new process starts it: on its own records file, or on
// the records and the player's store in a folder given.
struct Fixture
{
    // With no folder given, the game works in the fixture's own temporary directory. Passing a
    // folder lets two fixtures, one after the other, share the same records and waiting results.
    explicit Fixture(const QString &folder = {})
        : game(port, (folder.isEmpty() ? dir.path() : folder) + "/stat.stt",
               (folder.isEmpty() ? dir.path() : folder) + "/state/kemlot")
    {
        // The port needs the game's address before any rule can ask for a statistics refresh, so
        // it is set ahead of Initialise.
        port.game = &game;
        game.Initialise();
    }

    const GameState &state() const { return game.state(); }

    bool tickTo(int v) { return driver::tickTo(game, v); }
    bool press(std::uint16_t key, int v) { return driver::pressAt(game, key, v); }
    bool pressAll(std::uint16_t key, const QList<int> &values) { return driver::pressAll(game, key, values); }

    // The order of these members matters: game is built from dir's path and from port, so both
    // must exist first. They are destroyed in reverse, so the game is gone before its port and its
    // directory.
    QTemporaryDir dir;
    RecordingPort port;
    Game game;
};

QByteArray cp(const char16_t *text)
{
    return toCp1251(text);
}

} // namespace

class TestGame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomDrawsTheSameSequenceEveryRun();
    void initialiseLeavesTheGameIdle();
    void counterClimbsOnePastItsLimitThenWraps();
    void scoreFallsBackOnlyWhenItLandsOn333_data();
    void scoreFallsBackOnlyWhenItLandsOn333();
    void pressShowsHeadingCaughtValueAndScore();
    void heldKeyCountsOncePerPress();
    void repeatedKeyIsNeverAPress();
    void pressesAfterTheTenthAndOtherKeysOnlyRefresh();
    void keysDoNothingWhileIdle();
    void startIsRefusedForEmptyOrEqualNames_data();
    void startIsRefusedForEmptyOrEqualNames();
    void startRefreshesStatisticsBeforeTheNamesChange();
    void startKeepsCounterAndHeldKeys();
    void stopEndsTheMatchWithoutResult();
    void finishNamesTheWinnerAndStoresBothResults_data();
    void finishNamesTheWinnerAndStoresBothResults();
    void finishReadsTheSpeedAtThatMoment();
    void finishThatCannotSaveSaysSoOnce();
    void resultsOfAHeldFileAreSavedAfterTheNextMatch();
    void waitingResultsOutliveTheGame();
    void killedSaveIsSettledFromTheRecordsFile_data();
    void killedSaveIsSettledFromTheRecordsFile();
    void waitingFileOfTheBuildBeforeGoesInOnce();
    void lostKeyboardRearmsBothKeys();
    void statisticsShowPlainSums();
    void oldStatisticsShowLastFinishedNamesOverThePreviousMatch();
    void thousandMatchesKeepTheRecordsWholeAndOrdered();
};

void TestGame::randomDrawsTheSameSequenceEveryRun()
{
    std::uint32_t seed = 0;
    QList<std::uint32_t> draws;
    for (int i = 0; i < 8; ++i)
        draws.append(Random(seed, 99));
    // The start of this sequence is what the counter test relies on: its limits are 0, 3, 85 and
    // then 20. A change to the generator therefore shows up there as well.
    QCOMPARE(draws, (QList<std::uint32_t>{0, 3, 85, 20, 27, 66, 31, 16}));

    // The full 32-bit wrap of the seed and the 64-bit product: the seed
    // becomes 4160191484, and the product's upper half is one less.
    std::uint32_t big = 0xFFFFFFFFu;
    QCOMPARE(Random(big, 0xFFFFFFFFu), 4160191483u);
    QCOMPARE(big, 4160191484u);
}

void TestGame::initialiseLeavesTheGameIdle()
{
    Fixture f;
    // The log is compared whole, so an additional call during Initialise, or another order, fails
    // here too.
    QCOMPARE(f.port.log, (QStringList{"centre", "timer off", "menu Stop off", "menu Options on"}));
    QCOMPARE(f.state().PlayerName1, QByteArray("Player1"));
    QCOMPARE(f.state().PlayerName2, QByteArray("Player2"));
    // Limit 0 makes the first climb of the counter as short as it can be: 01, then back to 00.
    QCOMPARE(f.state().CounterLimit, 0);
    QCOMPARE(f.state().RandomSeed, 1u);
    QVERIFY(!f.state().Playing);
}

void TestGame::counterClimbsOnePastItsLimitThenWraps()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QStringList shown;
    // A climb with limit L takes L + 2 ticks: L + 1 steps up and one back to 00. Limits 0, 3 and
    // 85 take 2 + 5 + 87 = 94 ticks, and the last two of the 96 show 01 and 02 of the next climb.
    for (int i = 0; i < 96; ++i) {
        f.game.Tick();
        shown.append(QString::fromLatin1(f.port.texts[Display::Counter]));
    }
    // Limits 0, 3, 85: the display runs to 01, to 04, then to 86.
    QStringList expected{"01", "00", "01", "02", "03", "04", "00"};
    for (int n = 1; n <= 86; ++n)
        expected.append(QString::asprintf("%02d", n));
    expected.append("00");
    expected.append("01");
    expected.append("02");
    QCOMPARE(shown, expected);
    // The fourth limit is already in force after the third wrap, although the counter has only
    // reached 02.
    QCOMPARE(f.state().CounterLimit, 20);
}

void TestGame::scoreFallsBackOnlyWhenItLandsOn333_data()
{
    QTest::addColumn<QList<int>>("caught");
    QTest::addColumn<int>("score");
    // 66 five times is 330, so the sixth value decides: 3 makes exactly 333 and drops the score to
    // 0, while 5 makes 335, which stays.
    QTest::newRow("330 + 3 lands on 333") << QList<int>{66, 66, 66, 66, 66, 3} << 0;
    QTest::newRow("330 + 5 passes over") << QList<int>{66, 66, 66, 66, 66, 5} << 335;
    // 85 * 3 + 78 = 333 clears the score on the fourth press, and the fifth adds its 20 to that 0.
    QTest::newRow("counts on from 0") << QList<int>{85, 85, 85, 78, 20} << 20;
    // 255 goes to 340 in one press, past 333 without landing on it, so nothing is lost and the
    // last 3 makes 343.
    QTest::newRow("passes 333 and stays") << QList<int>{85, 85, 85, 85, 3} << 343;
}

void TestGame::scoreFallsBackOnlyWhenItLandsOn333()
{
    QFETCH(QList<int>, caught);
    QFETCH(int, score);
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, caught));
    QCOMPARE(f.state().Score1, score);
    QCOMPARE(f.port.texts[Display::Score1], QByteArray::number(score));
    // A reader hears the score the press made, fallen back or not.
    QCOMPARE(f.port.log.filter("news ").last(), QString("news Anna caught %1, score %2, %3 presses left.")
                                                    .arg(caught.last())
                                                    .arg(score)
                                                    .arg(10 - caught.size()));
    QCOMPARE(f.state().Score2, 0);
}

void TestGame::pressShowsHeadingCaughtValueAndScore()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QCOMPARE(f.port.texts[Display::Heading1], QByteArray("Anna (10)"));
    QCOMPARE(f.port.texts[Display::Heading2], QByteArray("Boris (10)"));
    QCOMPARE(f.port.texts[Display::Caught1], QByteArray("00"));
    QCOMPARE(f.port.texts[Display::Score2], QByteArray("0"));

    f.port.log.clear();
    QVERIFY(f.press(Player1Key, 7));
    // Heard once, as it lands: whose press, the value, the score, the presses left.
    QCOMPARE(f.port.log.filter("news "), QStringList{"news Anna caught 7, score 7, 9 presses left."});
    QCOMPARE(f.port.texts[Display::Heading1], QByteArray("Anna (9)"));
    QCOMPARE(f.port.texts[Display::Caught1], QByteArray("7"));
    QCOMPARE(f.port.texts[Display::Score1], QByteArray("7"));
    QVERIFY(f.press(Player2Key, 40));
    QCOMPARE(f.port.texts[Display::Heading2], QByteArray("Boris (9)"));
    QCOMPARE(f.port.texts[Display::Caught2], QByteArray("40"));
    QCOMPARE(f.port.texts[Display::Score2], QByteArray("40"));
    QCOMPARE(f.port.texts[Display::Heading1], QByteArray("Anna (9)"));
    QCOMPARE(f.state().NowPresses1[0], 7);
    QCOMPARE(f.state().NowPresses2[0], 40);

    // The last two presses say so in words; the ticks between them say nothing.
    QVERIFY(f.pressAll(Player2Key, {1, 2, 3, 4, 5, 6, 7}));
    f.port.log.clear();
    QVERIFY(f.press(Player2Key, 8));
    QVERIFY(f.press(Player2Key, 9));
    QCOMPARE(f.port.log.filter("news "), (QStringList{"news Boris caught 8, score 76, 1 press left.",
                                                      "news Boris caught 9, score 85, no presses left."}));
}

void TestGame::heldKeyCountsOncePerPress()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.tickTo(4));
    // Both players hold their keys; repeats count nothing.
    for (int i = 0; i < 5; ++i) {
        f.game.KeyDown(Player1Key);
        f.game.KeyDown(Player2Key);
        f.game.Tick();
    }
    QCOMPARE(f.state().PressesLeft1, 9);
    QCOMPARE(f.state().PressesLeft2, 9);
    QCOMPARE(f.state().Score1, 4);

    // Releasing Enter re-arms only Enter.
    f.game.KeyUp(Player2Key);
    // Player 1's key was never released, so this key-down adds nothing, while Enter counts again.
    f.game.KeyDown(Player1Key);
    f.game.KeyDown(Player2Key);
    QCOMPARE(f.state().PressesLeft1, 9);
    QCOMPARE(f.state().PressesLeft2, 8);
    f.game.KeyUp(Player1Key);
    f.game.KeyDown(Player1Key);
    QCOMPARE(f.state().PressesLeft1, 8);
}

void TestGame::repeatedKeyIsNeverAPress()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.tickTo(4));
    // The keyboard went away and came back while both keys were held: the
    // latches are clear, and the repeats still count nothing, but each runs
    // the finish check and the statistics refresh like any other key.
    f.game.keyboardLost();
    // Dropping what the start and the ticks logged leaves just the entries of the two repeats.
    f.port.log.clear();
    f.game.KeyDown(Player1Key, Game::Repeat::Yes);
    f.game.KeyDown(Player2Key, Game::Repeat::Yes);
    QCOMPARE(f.state().PressesLeft1, 10);
    QCOMPARE(f.state().PressesLeft2, 10);
    QCOMPARE(f.state().Score1, 0);
    QCOMPARE(f.port.log, (QStringList{"refreshStatistics now", "refreshStatistics now"}));
    // The next real key-down is a press.
    f.game.KeyDown(Player1Key);
    QCOMPARE(f.state().PressesLeft1, 9);
    QCOMPARE(f.state().Score1, 4);
}

void TestGame::pressesAfterTheTenthAndOtherKeysOnlyRefresh()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    // Player 2 presses nothing, so the match goes on after player 1's tenth press and the keys
    // after it still reach a running game.
    const QList<int> values{1, 2, 3, 4, 10, 20, 30, 40, 50, 60};
    QVERIFY(f.pressAll(Player1Key, values));
    QCOMPARE(f.state().PressesLeft1, 0);
    QCOMPARE(f.state().NowPresses1, (PressValues{1, 2, 3, 4, 10, 20, 30, 40, 50, 60}));

    // A copy, not a reference: state() returns the live state, which would change along with the
    // keys and make the comparisons below meaningless.
    const GameState before = f.state();
    f.port.log.clear();
    f.game.KeyDown(Player1Key);
    f.game.KeyUp(Player1Key);
    f.game.KeyDown(65); // A
    f.game.KeyDown(KeyEscape);
    QCOMPARE(f.state().Score1, before.Score1);
    QCOMPARE(f.state().NowPresses1, before.NowPresses1);
    QCOMPARE(f.state().PressesLeft2, 10);
    // Three key-downs give three refreshes. The key-up logs nothing, and no text entry appears, so
    // the eleventh press did not redraw a display.
    QCOMPARE(f.port.log,
             (QStringList{"refreshStatistics now", "refreshStatistics now", "refreshStatistics now"}));

    // With "Old" checked no key refreshes the list.
    f.port.statOld = true;
    f.port.log.clear();
    f.game.KeyDown(65);
    QVERIFY(f.port.log.isEmpty());
}

void TestGame::keysDoNothingWhileIdle()
{
    Fixture f;
    // Initialise has logged its own calls; without this the log could not be expected to be empty
    // below.
    f.port.log.clear();
    f.game.KeyDown(Player1Key);
    f.game.KeyDown(Player2Key);
    QVERIFY(f.port.log.isEmpty());
    QCOMPARE(f.state().PressesLeft1, 10);
    QCOMPARE(f.state().NowPresses1, PressValues{});
}

void TestGame::startIsRefusedForEmptyOrEqualNames_data()
{
    QTest::addColumn<QByteArray>("nameA");
    QTest::addColumn<QByteArray>("nameB");
    QTest::addColumn<bool>("starts");
    QTest::newRow("first empty") << QByteArray() << QByteArray("Boris") << false;
    QTest::newRow("second empty") << QByteArray("Anna") << QByteArray() << false;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << false;
    QTest::newRow("equal") << QByteArray("Anna") << QByteArray("Anna") << false;
    // Names are compared byte for byte, so a difference in case or a trailing blank is enough to
    // make two players.
    QTest::newRow("equal but case") << QByteArray("Anna") << QByteArray("anna") << true;
    QTest::newRow("blanks count") << QByteArray("Anna") << QByteArray("Anna ") << true;
    QTest::newRow("cyrillic") << cp(u"Аня") << cp(u"аня") << true;
}

void TestGame::startIsRefusedForEmptyOrEqualNames()
{
    QFETCH(QByteArray, nameA);
    QFETCH(QByteArray, nameB);
    QFETCH(bool, starts);
    // Each row runs with "Now" and with "Old" checked, on a fresh game each time, because the
    // refresh at the end depends on that choice.
    for (bool statOld : {false, true}) {
        Fixture f;
        f.port.statOld = statOld;
        f.port.log.clear();
        f.game.StartMatch(nameA, nameB);
        QCOMPARE(f.state().Playing, starts);
        QCOMPARE(f.port.timerEnabled, starts);
        // A refused start must leave the names from Initialise in place.
        QCOMPARE(f.state().PlayerName1, starts ? nameA : QByteArray("Player1"));
        QCOMPARE(f.state().PlayerName2, starts ? nameB : QByteArray("Player2"));
        // "Old" is refreshed at the end whether or not the match started.
        QCOMPARE(f.port.count("refreshStatistics old"), statOld ? 1 : 0);
        if (statOld)
            QCOMPARE(f.port.log.last(), QString("refreshStatistics old"));
        // A refused start touches nothing in the windows: the one entry allowed is the closing
        // "Old" refresh.
        if (!starts)
            QCOMPARE(f.port.log.size(), statOld ? 1 : 0);
    }
}

void TestGame::startRefreshesStatisticsBeforeTheNamesChange()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, {5, 6}));
    f.game.StopMatch();
    f.port.statOld = true;
    f.port.log.clear();
    f.game.StartMatch("Carl", "Dora");

    // The values move first; "Old" is refreshed last, after the names changed.
    QCOMPARE(f.state().OldPresses1, (PressValues{5, 6}));
    QCOMPARE(f.state().NowPresses1, PressValues{});
    const QStringList expected{"refreshStatistics now",
                               "hide options",
                               "text Heading1 Carl (10)",
                               "text Heading2 Dora (10)",
                               "text Caught1 00",
                               "text Caught2 00",
                               "text Score1 0",
                               "text Score2 0",
                               "menu Options off",
                               "menu Start off",
                               "menu Stop on",
                               "timer on",
                               "news Match started: Carl (Space) against Dora (Enter).",
                               "hide names",
                               "refreshStatistics old"};
    QCOMPARE(f.port.log, expected);

    // The "Now" refresh runs while the names are still those of the match before.
    f.port.statOld = false;
    f.game.StopMatch();
    f.game.StartMatch("Eve", "Finn");
    QCOMPARE(f.port.log.last(), QString("hide names"));
    QCOMPARE(f.port.lastStat.title1, QByteArray("Carl"));
    QCOMPARE(f.port.lastStat.title2, QByteArray("Dora"));
    QCOMPARE(f.port.lastStat.values1, PressValues{});
}

void TestGame::startKeepsCounterAndHeldKeys()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    // Brings the counter well away from 0, so that the reset by Stop can be seen.
    QVERIFY(f.tickTo(50));
    f.game.KeyDown(Player1Key); // held into the next match
    f.game.StopMatch();
    QCOMPARE(f.state().Counter, 0);
    // Taken after Stop, so the comparison below tells whether the start itself draws a new limit.
    const GameState before = f.state();
    f.game.StartMatch("Carl", "Dora");
    QCOMPARE(f.state().Counter, 0);
    QCOMPARE(f.state().CounterLimit, before.CounterLimit);
    QVERIFY(f.state().KeyHeld1);
    // The latch from the match before is still set, so this key-down is no press until the key has
    // been released: all 10 stay left.
    f.game.KeyDown(Player1Key);
    QCOMPARE(f.state().PressesLeft1, 10);
}

void TestGame::stopEndsTheMatchWithoutResult()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, {12, 30}));
    QVERIFY(f.press(Player2Key, 9));
    f.port.log.clear();
    f.game.StopMatch();
    QCOMPARE(f.port.log, (QStringList{"timer off", "menu Start on", "menu Stop off", "menu Options on",
                                      "news Match stopped: Anna 42, Boris 9."}));
    QVERIFY(!f.state().Playing);
    QCOMPARE(f.state().Counter, 0);
    QCOMPARE(f.state().Score1, 42);
    QCOMPARE(f.state().NowPresses1, (PressValues{12, 30}));
    QVERIFY(f.state().LastName1.isEmpty());
    QVERIFY(!QFile::exists(f.game.recordsPath()));
    f.game.KeyDown(Player2Key);
    QCOMPARE(f.state().PressesLeft2, 9);

    // The stopped match's values move to "Old" with the next start.
    f.game.StartMatch("Anna", "Boris");
    QCOMPARE(f.state().OldPresses1, (PressValues{12, 30}));
    QCOMPARE(f.state().OldPresses2, (PressValues{9}));
}

void TestGame::finishNamesTheWinnerAndStoresBothResults_data()
{
    QTest::addColumn<QList<int>>("caught1");
    QTest::addColumn<QList<int>>("caught2");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("scores"); // what a screen reader reads with the result
    const QList<int> low{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const QList<int> high{2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    QTest::newRow("player 1 wins") << high << low << cp(u"Победил Anna")
                                   << QByteArray("Anna scored 20; Boris scored 10.");
    QTest::newRow("player 2 wins") << low << high << cp(u"Победил Boris")
                                   << QByteArray("Anna scored 10; Boris scored 20.");
    QTest::newRow("equal scores") << high << high << cp(u"Победила Дружба!")
                                  << QByteArray("Anna scored 20; Boris scored 20.");
    // 333 on the last press: 0 against 1 * 10.
    QTest::newRow("333 loses") << QList<int>{85, 85, 85, 10, 10, 10, 10, 10, 10, 18} << low
                               << cp(u"Победил Boris") << QByteArray("Anna scored 0; Boris scored 10.");
}

void TestGame::finishNamesTheWinnerAndStoresBothResults()
{
    QFETCH(QList<int>, caught1);
    QFETCH(QList<int>, caught2);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, scores);
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, caught1));
    QVERIFY(f.pressAll(Player2Key, caught2.mid(0, 9)));
    QVERIFY(f.state().Playing);
    QVERIFY(f.tickTo(caught2.last()));
    const int counter = f.state().Counter;
    f.port.log.clear();
    f.game.KeyDown(Player2Key);

    QCOMPARE(f.port.resultText, result);
    QCOMPARE(f.port.scoresText, scores);
    QCOMPARE(f.port.log,
             (QStringList{"text Heading2 Boris (0)", "text Caught2 " + QString::number(caught2.last()),
                          "text Score2 " + QString::number(f.state().Score2),
                          "news Boris caught " + QString::number(caught2.last()) + ", score " +
                              QString::number(f.state().Score2) + ", no presses left.",
                          "timer off", "result", "speed", "refreshRecords", "show result", "menu Options on",
                          "menu Start on", "menu Stop off", "refreshStatistics now"}));
    QVERIFY(!f.state().Playing);
    QCOMPARE(f.state().Counter, counter);
    QCOMPARE(f.state().LastName1, QByteArray("Anna"));
    QCOMPARE(f.state().LastName2, QByteArray("Boris"));

    // Both results are in the Hard Lose table, lower first (ties: player 1 first).
    const RecordTables tables = LoadRecordTables(f.game.recordsPath());
    const TScoreRec rec1{"Anna", f.state().Score1};
    const TScoreRec rec2{"Boris", f.state().Score2};
    const bool oneFirst = rec1.Points <= rec2.Points;
    QCOMPARE(tables[3][0], oneFirst ? rec1 : rec2);
    QCOMPARE(tables[3][1], oneFirst ? rec2 : rec1);
    QCOMPARE(tables[3][2], (TScoreRec{"Unknown", 999}));
}

void TestGame::finishReadsTheSpeedAtThatMoment()
{
    Fixture f;
    f.game.StartMatch(QByteArray(30, 'x'), "Boris");
    // The match keeps the whole name; the result it hands to the records
    // at its end is cut to the 24 characters a record holds.
    QCOMPARE(f.state().PlayerName1.size(), 30);
    QVERIFY(f.pressAll(Player1Key, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    // Player 1 has finished at speed 1 by now. Both results must still go to the tables of speed
    // 3, because the speed is read once, at the end.
    f.port.speed = 3; // changed during the match
    QVERIFY(f.pressAll(Player2Key, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
    QVERIFY(!f.state().Playing);
    QCOMPARE(f.port.count("speed"), 1);

    const RecordTables tables = LoadRecordTables(f.game.recordsPath());
    // Index 2 is the best table of speed 3 and index 5 its lose table. The scores, 10 * 7 = 70 and
    // 10 * 5 = 50, therefore stand in opposite orders in the two.
    QCOMPARE(tables[2][0], (TScoreRec{"Boris", 70}));
    QCOMPARE(tables[2][1], (TScoreRec{QByteArray(24, 'x'), 50}));
    QCOMPARE(tables[5][0], (TScoreRec{QByteArray(24, 'x'), 50}));
    QCOMPARE(tables[5][1], (TScoreRec{"Boris", 70}));
    // The tables of speed 1, at which the match began, must still hold their defaults.
    QCOMPARE(tables[0], defaultRecordTables()[0]);
    QCOMPARE(tables[3], defaultRecordTables()[3]);
}

void TestGame::finishThatCannotSaveSaysSoOnce()
{
    Fixture f;
    QVERIFY(QDir(f.dir.path()).mkdir("stat.stt")); // a folder where the records belong
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QVERIFY(f.pressAll(Player2Key, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QVERIFY(f.tickTo(11));
    f.port.log.clear();
    f.game.KeyDown(Player2Key);

    // The match ends as any other; then, once, the players are told.
    const QString told = "not saved " + QFileInfo(f.dir.filePath("stat.stt")).absoluteFilePath() +
                         ": Is a directory; kept in " + f.game.waitingFolder();
    QCOMPARE(f.port.log.mid(4),
             (QStringList{"timer off", "result", "speed", "refreshRecords", "show result", "menu Options on",
                          "menu Start on", "menu Stop off", told, "refreshStatistics now"}));
    QVERIFY(!f.state().Playing);
    QCOMPARE(f.port.resultText, toCp1251(u"Победил Boris"));
    QVERIFY(QFileInfo(f.dir.filePath("stat.stt")).isDir());
}

// Another game holds the records file for longer than a save waits: the
// players are told, the results are kept, and they go into the file with
// the next match's, in the order the matches ended.
void TestGame::resultsOfAHeldFileAreSavedAfterTheNextMatch()
{
    Fixture f;
    const QString path = f.dir.filePath("stat.stt");
    QVERIFY(SaveStat({"Earlier", 1}, {"Game", 2}, 1, path));
    // A flock lock belongs to the open file, not to the process, so it can stand against a save
    // made by the game in this same process.
    HeldLock held(path, LOCK_EX);
    QVERIFY(held.held());
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, QList<int>(10, 3)));
    QVERIFY(f.pressAll(Player2Key, QList<int>(10, 2)));
    QVERIFY(!f.state().Playing);
    QCOMPARE(f.port.count("not saved " + QFileInfo(path).absoluteFilePath() +
                          ": Another program holds a lock on the file; kept in " + f.game.waitingFolder()),
             1);
    // The file can still be read while it is locked, and the failed save has changed nothing: the
    // earlier result leads the best table.
    QCOMPARE(LoadRecordTables(path)[0][0], (TScoreRec{"Game", 2}));
    held.letGo();

    f.port.log.clear();
    f.game.StartMatch("Carl", "Dora");
    QVERIFY(f.pressAll(Player1Key, QList<int>(10, 1)));
    QVERIFY(f.pressAll(Player2Key, QList<int>(10, 4)));
    QVERIFY(f.port.log.filter("not saved").isEmpty());
    // The log was cleared after the first match, so the one question is for the second. The
    // waiting results carry the speed they were played at.
    QCOMPARE(f.port.count("speed"), 1);
    const RecordTables tables = LoadRecordTables(path);
    QByteArrayList best;
    for (int s = 0; s < 6; ++s)
        best << tables[0][s].Name;
    // Best tables run from the highest points down: 40, 30, 20, 10, and then the 2 and 1 saved
    // before the lock. Anna and Boris are in once each, though their match was first refused.
    QCOMPARE(best, (QByteArrayList{"Dora", "Anna", "Boris", "Carl", "Game", "Earlier"}));
}

// Somebody holds the records file for longer than a save waits: the
// results wait in the player's own file, private to the player, and
// outlive the game that played them; the next game's Stop tries them once
// more, and once the file is free they go in.
void TestGame::waitingResultsOutliveTheGame()
{
    // Held outside the fixtures, because the records and the store must still be there when the
    // first game is destroyed.
    QTemporaryDir dir;
    const QString path = dir.filePath("stat.stt"), waiting = dir.filePath("state/kemlot");
    QVERIFY(SaveStat({"Earlier", 1}, {"Game", 2}, 1, path));
    // A shared lock, such as a reader takes, is enough to keep a save out.
    HeldLock held(path, LOCK_SH);
    QVERIFY(held.held());
    {
        Fixture first(dir.path());
        // Differs from the speed 1 of the second game, so a result filed under the wrong game's
        // speed would land in another table.
        first.port.speed = 2;
        first.game.StartMatch("Anna", "Boris");
        QVERIFY(first.pressAll(Player1Key, QList<int>(10, 3)));
        QVERIFY(first.pressAll(Player2Key, QList<int>(10, 2)));
        QCOMPARE(first.port.count("not saved " + QFileInfo(path).absoluteFilePath() +
                                  ": Another program holds a lock on the file; kept in " + waiting),
                 1);
    }                                                                                // that game has ended
    // The mask 0x0077 covers read, write and execute for group and others; no bit of it may be
    // set.
    QCOMPARE(QFileInfo(waiting).permissions() & 0x0077, QFileDevice::Permissions()); // the player's alone
    QCOMPARE(readWaiting(waiting, path), (QList<MatchResults>{{{"Anna", 30}, {"Boris", 20}, 2}}));

    Fixture next(dir.path());
    next.game.StartMatch("Carl", "Dora");
    next.game.StopMatch(); // still held: they wait on
    // The failed try must keep the one waiting match, neither losing it nor adding it a second
    // time.
    QCOMPARE(readWaiting(waiting, path).size(), 1);
    held.letGo();
    next.game.StartMatch("Carl", "Dora");
    next.game.StopMatch();
    QVERIFY(readWaiting(waiting, path).isEmpty());
    // Hidden files are listed as well, so nothing of the store's own housekeeping may remain once
    // the results are saved.
    QCOMPARE(QDir(waiting).entryList(QDir::Files | QDir::Hidden), QStringList());
    const RecordTables tables = LoadRecordTables(path);
    // Index 1 is the best table of speed 2, the speed of the finished match, although the saving
    // game runs at 1.
    QCOMPARE(tables[1][0], (TScoreRec{"Anna", 30}));
    QCOMPARE(tables[1][1], (TScoreRec{"Boris", 20}));
    QCOMPARE(tables[0][0], (TScoreRec{"Game", 2}));
    // The filter matches part of an entry, so it rules out "not saved" as well as "saved": neither
    // the failed try nor the successful one is announced by Stop.
    QVERIFY(next.port.log.filter("saved").isEmpty()); // nothing more to tell
}

void TestGame::killedSaveIsSettledFromTheRecordsFile_data()
{
    QTest::addColumn<bool>("renamed"); // the killed save's new file took the records' place
    QTest::addColumn<bool>("atStop");  // the next game settles it at Stop, not at a match's end
    QTest::newRow("in, then another save: told at the match's end") << true << false;
    QTest::newRow("in, then another save: told at Stop") << true << true;
    QTest::newRow("not in, then another save: saved") << false << false;
}

// A save that carried Wendy and Xavier's waiting match was killed: its
// journal names its new file. Another game saved since, putting a file of
// its own in the records' place. Where the killed save's file had taken
// the records' place, what the records hold could have come from it:
// nobody can know, and the players are told which match, which is never
// saved again. Where it had not, the tables could have come only from the
// old records: the match goes in, once.
void TestGame::killedSaveIsSettledFromTheRecordsFile()
{
    QFETCH(bool, renamed);
    QFETCH(bool, atStop);
    QTemporaryDir dir;
    const QString path = dir.filePath("stat.stt"), waiting = dir.filePath("state/kemlot");
    QVERIFY(SaveStat({"Earlier", 1}, {"Game", 2}, 1, path));
    const MatchResults kept{{"Wendy", 40}, {"Xavier", 50}, 1};
    const Store store = openStore(waiting, true);
    QString reason;
    QVERIFY(keepWaiting(store, recordsKey(path), kept, reason));
    const QStringList entries = QDir(waiting).entryList({"e.*"}, QDir::Files);
    QCOMPARE(entries.size(), 1);

    // The killed save: its journal, its new file, and the rename or not.
    JournalText journal;
    journal.old = driver::readAll(path);
    RecordTables tables = decodeRecordTables(journal.old);
    insertResults(tables, 1, kept.rec1, kept.rec2);
    journal.bytes = encodeRecordTables(tables);
    journal.temporary = ".stat.stt.kemlot-save-Killed";
    journal.entries = {entries[0].toLatin1()};
    QVERIFY(driver::writeAll(dir.filePath(journal.temporary), journal.bytes));
    for (const auto &[file, identity] :
         {std::pair{path, &journal.records}, std::pair{dir.filePath(journal.temporary), &journal.written}}) {
        const Descriptor fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
        *identity = identityOf(fd.get());
    }
    QVERIFY(writeJournal(store, recordsKey(path), journal).valid()); // let go as the game was killed
    QFile killedFile(dir.filePath(journal.temporary));               // made a minute before
    QVERIFY(killedFile.open(QIODevice::ReadWrite));
    QVERIFY(
        killedFile.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    killedFile.close();
    if (renamed)
        QCOMPARE(::rename(QFile::encodeName(dir.filePath(journal.temporary)).constData(),
                          QFile::encodeName(path).constData()),
                 0);
    QVERIFY(SaveStat({"Other", 7}, {"Another", 8}, 1, path)); // a game that knows nothing of the journal

    Fixture next(dir.path());
    next.game.StartMatch("Anna", "Boris");
    if (atStop)
        next.game.StopMatch();
    else {
        QVERIFY(next.pressAll(Player1Key, QList<int>(10, 3)));
        QVERIFY(next.pressAll(Player2Key, QList<int>(10, 2)));
    }
    const QStringList told = next.port.log.filter("cannot know");
    QCOMPARE(told, renamed ? QStringList{"saved " + QFileInfo(path).absoluteFilePath() +
                                         "; cannot know: Wendy 40, Xavier 50 (1)"}
                           : QStringList());
    const RecordTables now = LoadRecordTables(path);
    const auto times = [&](const QByteArray &name) {
        return std::count_if(now[3].begin(), now[3].begin() + StoredSlots,
                             [&](const TScoreRec &rec) { return rec.Name == name; });
    };
    QCOMPARE(times("Wendy"), 1);
    QCOMPARE(times("Xavier"), 1);
    QCOMPARE(times("Other"), 1);
    QCOMPARE(times("Anna"), atStop ? 0 : 1);
    QVERIFY(readWaiting(waiting, path).isEmpty());
    QCOMPARE(QDir(waiting).entryList(QDir::Files).filter(QRegularExpression("^(?!undecided\\.e\\.)")),
             QStringList());
    QCOMPARE(QDir(dir.path()).entryList({".stat.stt.*"}, QDir::Files | QDir::Hidden), QStringList());

    // Told once: the next save has nothing more to say of it.
    next.game.StartMatch("Anna", "Boris");
    next.game.StopMatch();
    QCOMPARE(next.port.log.filter("cannot know").size(), told.size());
}

// The build before kept waiting results in one file, by the records' path
// made absolute; the game opens its records as "stat.stt" in the folder it
// runs in. At the next save they go in, once, and the file goes.
void TestGame::waitingFileOfTheBuildBeforeGoesInOnce()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    const QString store = dir.filePath("state/kemlot");
    QVERIFY(QDir().mkpath(store));
    QVERIFY(QFile::setPermissions(store,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(driver::writeAll(store + "/unsaved-results",
                             "kemlot unsaved results 1\n" +
                                 QFile::encodeName(dir.filePath("stat.stt")).toHex() + " 2 " +
                                 QByteArray("Olga").toHex() + " 12 " + QByteArray("Petr").toHex() + " 34\n"));

    RecordingPort port;
    Game game(port, "stat.stt", store);
    port.game = &game;
    game.Initialise();
    for (int stop = 0; stop < 2; ++stop) {
        game.StartMatch("Anna", "Boris");
        game.StopMatch();
    }
    const RecordTable lose = LoadRecordTables("stat.stt")[std::size_t(recordTableNumber(2, true) - 1)];
    QCOMPARE(lose[0], (TScoreRec{"Olga", 12}));
    QCOMPARE(lose[1], (TScoreRec{"Petr", 34}));
    QCOMPARE(lose[2].Name, QByteArray(DefaultName));
    QCOMPARE(QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestGame::lostKeyboardRearmsBothKeys()
{
    Fixture f;
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.tickTo(3));
    f.game.KeyDown(Player1Key);
    f.game.KeyDown(Player2Key);
    // No key-up is sent in between, so without this call the second pair of key-downs would be
    // taken for held keys and 9 presses would be left.
    f.game.keyboardLost();
    f.game.KeyDown(Player1Key);
    f.game.KeyDown(Player2Key);
    QCOMPARE(f.state().PressesLeft1, 8);
    QCOMPARE(f.state().PressesLeft2, 8);
}

void TestGame::statisticsShowPlainSums()
{
    Fixture f;
    StatView fresh = statView(f.state(), StatKind::Now);
    QCOMPARE(fresh.title1, QByteArray("Player1"));
    QCOMPARE(fresh.title2, QByteArray("Player2"));
    QCOMPARE(fresh.sum1, 0);
    // "Old" takes its titles from the last finished match, and there has been none yet, whereas
    // "Now" shows the names from Initialise.
    QVERIFY(statView(f.state(), StatKind::Old).title1.isEmpty());

    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, {20, 30, 40}));
    StatView view = statView(f.state(), StatKind::Now);
    QCOMPARE(view.values1, (PressValues{20, 30, 40}));
    QCOMPARE(view.sum1, 90);

    // 90 + 85 + 85 + 73 = 333 clears the score, and the last 5 starts it again. The statistics add
    // up the caught values themselves, so their sum is 338.
    QVERIFY(f.pressAll(Player1Key, {85, 85, 73, 5})); // 333 after the sixth press, then 5
    QCOMPARE(f.state().Score1, 5);
    QCOMPARE(statView(f.state(), StatKind::Now).sum1, 338);
}

void TestGame::oldStatisticsShowLastFinishedNamesOverThePreviousMatch()
{
    Fixture f;
    const QList<int> ones{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    f.game.StartMatch("Anna", "Boris");
    QVERIFY(f.pressAll(Player1Key, ones));
    QVERIFY(f.pressAll(Player2Key, ones));
    // This start moves the ten ones to "Old"; the names Anna and Boris were already set when their
    // match finished.
    f.game.StartMatch("Carl", "Dora");
    QVERIFY(f.press(Player1Key, 2));
    f.game.StopMatch();

    // After Stop the "Old" view still has the finished match's names and values.
    StatView old = statView(f.state(), StatKind::Old);
    QCOMPARE(old.title1, QByteArray("Anna"));
    QCOMPARE(old.sum1, 10);

    f.game.StartMatch("Eve", "Finn");
    old = statView(f.state(), StatKind::Old);
    QCOMPARE(old.title1, QByteArray("Anna")); // the stopped match set no names
    // The values move at every start but the names change only at a finish, so the 2 caught by
    // Carl now stands under Anna's name.
    QCOMPARE(old.values1, (PressValues{2}));
}

void TestGame::thousandMatchesKeepTheRecordsWholeAndOrdered()
{
    // The second field of statm is the number of resident pages, counted here as 4 KiB each; -1
    // stands for a file that could not be opened.
    const auto residentKiB = [] {
        QFile statm("/proc/self/statm");
        if (!statm.open(QIODevice::ReadOnly))
            return qint64(-1);
        return statm.readAll().split(' ').value(1).toLongLong() * 4;
    };
    Fixture f;
    // A fixed seed, so that every run plays the same thousand matches and a failure can be
    // repeated.
    QRandomGenerator random(333);
    qint64 residentAfterWarmUp = 0;
    for (int match = 0; match < 1000; ++match) {
        // The speeds take turns, so all six tables receive real results.
        f.port.speed = 1 + match % 3;
        f.port.log.clear(); // the fake's own record of calls is no part of the game
        // One name is "p" with a number and the other 24 equal letters, so the two never coincide
        // and the start is never refused. The second fills a record's name to its full length.
        f.game.StartMatch("p" + QByteArray::number(match), QByteArray(24, char('a' + match % 26)));
        // The players take turns, ten presses each, so the twentieth ends the match. Each key is
        // released at once, since a latched key would not count on its next turn.
        for (int press = 0; press < 20; ++press) {
            // The upper bound is exclusive: 1 to 59 ticks pass before each press.
            for (int t = random.bounded(1, 60); t > 0; --t)
                f.game.Tick();
            const std::uint16_t key = press % 2 ? Player2Key : Player1Key;
            f.game.KeyDown(key);
            f.game.KeyUp(key);
        }
        QVERIFY(!f.state().Playing);
        // The baseline is taken once the first hundred matches have filled the caches and the
        // tables, so later growth comes from the matches themselves.
        if (match == 100)
            residentAfterWarmUp = residentKiB();
    }

    QFile file(f.game.recordsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const RecordTables tables = decodeRecordTables(bytes);
    // Encoding the decoded tables must give back the same bytes, so a cut, padded or damaged entry
    // would show.
    QCOMPARE(encodeRecordTables(tables), bytes); // exactly 60 whole entries
    for (int t = 1; t <= TableCount; ++t) {
        for (int s = 1; s < StoredSlots; ++s) {
            const TScoreRec &a = tables[t - 1][s - 1], &b = tables[t - 1][s];
            // Neighbours are compared: rising points in a lose table, falling ones in a best
            // table, with ties allowed in both.
            QVERIFY(isLoseTable(t) ? a.Points <= b.Points : a.Points >= b.Points);
        }
        QVERIFY(tables[t - 1][9].Name != DefaultName); // every table full of real results
    }
#ifndef KEMLOT_ASAN
    // The limit is 1 MiB over the 899 matches since the baseline, so a steady leak of little more
    // than 1 KiB a match would fail.
    QVERIFY(residentKiB() - residentAfterWarmUp < 1024);
#else
    Q_UNUSED(residentAfterWarmUp);
#endif
}

// The tests drive the game through the recording port, so a core application without a display is
// enough.
QTEST_GUILESS_MAIN(TestGame)
#include "test_game.moc"
