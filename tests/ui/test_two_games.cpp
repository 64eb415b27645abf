// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole games, each its own process with its own windows, on one records
// file: two whose matches end at the same moment; and a player's games in
// a folder shared with others, who hold the file, put a link in its place,
// or find it damaged.

#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "support/Files.h"
#include "support/Users.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace kemlot::driver;

namespace {

QString tool(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

QString user(uid_t uid, gid_t gid, gid_t group)
{
    return QStringLiteral("%1:%2:%3").arg(uid).arg(gid).arg(group);
}

bool own(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

// One game of a player's, to its end and "Exit": its exit code (-1 where it
// did not finish) and what it printed.
struct Game
{
    int exitCode = -1;
    QString printed;
    qint64 resultMs = -1; // from the last press until the result was up
};

// Starts a game of a player's whose last press is at lastPressMs (milliseconds
// since the epoch).
void startGame(QProcess &process, const QString &records, qint64 lastPressMs, const QStringList &names,
               const QString &expect = {}, const QString &asUser = {}, const QString &home = {})
{
    QStringList args{records, QString::number(lastPressMs), names[0], names[1]};
    if (!expect.isEmpty())
        args << "--expect" << expect;
    if (!asUser.isEmpty()) {
        args << "--as" << asUser;
        // The player's own home, and windows of their own: the test's X
        // server lets in only the user who started it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.remove("XDG_STATE_HOME");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
    }
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(tool("game_process"), args);
}

// The started game, to its end.
Game finishGame(QProcess &process)
{
    Game game;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return game;
    }
    game.printed = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    game.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QRegularExpressionMatch took = QRegularExpression("result after (\\d+) ms").match(game.printed);
    if (took.hasMatch())
        game.resultMs = took.captured(1).toLongLong();
    return game;
}

Game playGame(const QString &records, const QStringList &names, const QString &expect = {},
              const QString &asUser = {}, const QString &home = {})
{
    QProcess process;
    startGame(process, records, QDateTime::currentMSecsSinceEpoch() + 300, names, expect, asUser, home);
    return finishGame(process);
}

QByteArrayList loseHard(const QString &records, int n)
{
    const kemlot::RecordTables tables = kemlot::decodeRecordTables(readAll(records));
    QByteArrayList names;
    for (int s = 0; s < n; ++s)
        names << tables[3][s].Name;
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the results in the Lose Hard table, but its defaults, in
// order of name: every result of a real match goes in there.
QByteArrayList playersInLoseHard(const QString &records)
{
    const kemlot::RecordTables tables = kemlot::decodeRecordTables(readAll(records));
    QByteArrayList names;
    for (int s = 0; s < kemlot::StoredSlots; ++s)
        if (tables[3][s].Name != kemlot::DefaultName)
            names << tables[3][s].Name;
    std::sort(names.begin(), names.end());
    return names;
}

// Ben, who may read the records, holds a lock on them for ms milliseconds;
// true once he has it.
bool benHolds(QProcess &holder, const QString &records, qint64 ms)
{
    holder.start(tool("records_user"),
                 {"hold", records, QString::number(ms), "--as", user(Ben, Ben, Players)});
    return holder.waitForReadyRead(5000) && holder.readLine().trimmed() == "held";
}

} // namespace

class TestTwoGames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir->filePath("state")));
    }

    void matchesEndingTogetherAreBothKept();
    void fileHeldByAnotherUserKeepsTheResultsForTheNextGame();
    void matchesOfOnePlayerEndingTogetherWhileTheFileIsHeld_data();
    void matchesOfOnePlayerEndingTogetherWhileTheFileIsHeld();
    void linkOfAnotherUserIsToldAndNeverFollowed();
    void damagedFileIsCopiedBeforeTheGameRewritesIt();

private:
    // Ann's home, private to her, and a folder the players share.
    bool makeMachine(mode_t sharedMode)
    {
        home = dir->filePath("ann");
        shared = dir->filePath("shared");
        return own(dir->path(), 0, 0, 0755) && QDir().mkpath(home) && own(home, Ann, Ann, 0700) &&
               QDir().mkpath(shared) && own(shared, 0, Players, sharedMode);
    }

    std::optional<QTemporaryDir> dir;
    QString home, shared;
};

void TestTwoGames::matchesEndingTogetherAreBothKept()
{
    const QString game = tool("game_process");
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir folder;
        const QString path = folder.filePath("stat.stt");
        const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        std::vector<std::unique_ptr<QProcess>> games;
        for (const auto &names : {QStringList{"Anna", "Boris"}, QStringList{"Carl", "Dora"}}) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(game, {path, start, names[0], names[1]});
            games.push_back(std::move(process));
        }
        for (auto &process : games) {
            QVERIFY(process->waitForFinished(30000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        // Every result is below the Lose tables' defaults: all four are in Lose Hard.
        QCOMPARE(loseHard(path, 4), (QByteArrayList{"Anna", "Boris", "Carl", "Dora"}));
    }
}

// Ben, who may read the records, holds a lock on them. Ann's match ends:
// the result is up within two seconds of her last press, and a message
// says where the results wait. She quits; the lock goes; her next game's
// match puts both matches' results in.
void TestTwoGames::fileHeldByAnotherUserKeepsTheResultsForTheNextGame()
{
    REQUIRE_ROOT();
    QVERIFY(makeMachine(02775));
    const QString records = shared + "/stat.stt";
    QVERIFY(kemlot::SaveStat({"Earlier", 1}, {"Game", 2}, 1, records));
    QVERIFY(own(records, Ann, Players, 0664));

    QProcess holder;
    holder.start(tool("records_user"), {"hold", records, "20000", "--as", user(Ben, Ben, Players)});
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    const QString waiting = home + "/.local/state/kemlot";
    const Game held =
        playGame(records, {"Anna", "Boris"}, "kept in\n" + waiting, user(Ann, Ann, Players), home);
    QVERIFY2(held.exitCode == 0, qPrintable(held.printed));
    QVERIFY2(held.printed.contains("Another program holds a lock on the file"), qPrintable(held.printed));
    QVERIFY2(held.resultMs >= 0 && held.resultMs < 2000, qPrintable(held.printed));
    QCOMPARE(kemlot::readWaiting(waiting, records).size(), 1);
    QCOMPARE(loseHard(records, 2), (QByteArrayList{"Earlier", "Game"}));

    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    const Game next = playGame(records, {"Carl", "Dora"}, {}, user(Ann, Ann, Players), home);
    QVERIFY2(next.exitCode == 0, qPrintable(next.printed));
    QCOMPARE(loseHard(records, 6), (QByteArrayList{"Anna", "Boris", "Carl", "Dora", "Earlier", "Game"}));
    QVERIFY(kemlot::readWaiting(waiting, records).isEmpty());
}

// Two games of Ann's, in the same home, whose matches end together while
// Ben holds the records. Held past every wait, both keep their results in
// her store, and her next game puts them in. Let go within the wait, both
// save, and a match that waited from before goes in with one of them only.
void TestTwoGames::matchesOfOnePlayerEndingTogetherWhileTheFileIsHeld_data()
{
    QTest::addColumn<bool>("earlierWaits");  // a match of Ann's waits before the two end
    QTest::addColumn<int>("heldAfterEndMs"); // how long Ben holds on after they end

    QTest::newRow("held past every wait") << false << 20000;
    QTest::newRow("freed within the wait") << true << 700;
}

void TestTwoGames::matchesOfOnePlayerEndingTogetherWhileTheFileIsHeld()
{
    REQUIRE_ROOT();
    QFETCH(bool, earlierWaits);
    QFETCH(int, heldAfterEndMs);
    QVERIFY(makeMachine(02775));
    const QString records = shared + "/stat.stt";
    QVERIFY(writeAll(records, kemlot::encodeRecordTables(kemlot::defaultRecordTables())));
    QVERIFY(own(records, Ann, Players, 0664));
    const QString ann = user(Ann, Ann, Players);
    const QString waiting = home + "/.local/state/kemlot";
    const QString kept = "kept in\n" + waiting;

    QByteArrayList in; // the names of every match whose results must be in
    if (earlierWaits) {
        QProcess holder;
        QVERIFY(benHolds(holder, records, 20000));
        const Game earlier = playGame(records, {"Edda", "Finn"}, kept, ann, home);
        QVERIFY2(earlier.exitCode == 0, qPrintable(earlier.printed));
        holder.kill();
        QVERIFY(holder.waitForFinished(5000));
        QCOMPARE(kemlot::readWaiting(waiting, records).size(), 1);
        in += QByteArrayList{"Edda", "Finn"};
    }

    // Both matches end at lastPress; Ben holds from before it until
    // heldAfterEndMs after.
    const qint64 lastPress = QDateTime::currentMSecsSinceEpoch() + 2500;
    QProcess holder;
    QVERIFY(benHolds(holder, records, lastPress + heldAfterEndMs - QDateTime::currentMSecsSinceEpoch()));
    const bool heldPastTheWait = heldAfterEndMs > kemlot::RecordsLockWaitMs;
    const std::array<QStringList, 2> names{QStringList{"Anna", "Boris"}, QStringList{"Carl", "Dora"}};
    std::array<QProcess, 2> games;
    for (int g = 0; g < 2; ++g)
        startGame(games[g], records, lastPress, names[g], heldPastTheWait ? kept : QString(), ann, home);
    for (int g = 0; g < 2; ++g) {
        const Game game = finishGame(games[g]);
        QVERIFY2(game.exitCode == 0, qPrintable(game.printed));
        QVERIFY2(game.resultMs >= 0 && game.resultMs < 2000, qPrintable(game.printed));
        if (heldPastTheWait)
            QVERIFY2(game.printed.contains("Another program holds a lock on the file"),
                     qPrintable(game.printed));
    }

    if (heldPastTheWait) {
        QCOMPARE(kemlot::readWaiting(waiting, records).size(), (earlierWaits ? 1 : 0) + 2);
        QCOMPARE(playersInLoseHard(records), in);
        holder.kill();
        QVERIFY(holder.waitForFinished(5000));
        const Game next = playGame(records, {"Gil", "Hana"}, {}, ann, home);
        QVERIFY2(next.exitCode == 0, qPrintable(next.printed));
        in += QByteArrayList{"Gil", "Hana"};
    } else {
        QVERIFY(holder.waitForFinished(5000));
    }
    for (const QString &name : names[0] + names[1])
        in << name.toLatin1();
    std::sort(in.begin(), in.end());
    QCOMPARE(playersInLoseHard(records), in);
    QVERIFY(kemlot::readWaiting(waiting, records).isEmpty());
}

// In a sticky folder Ben puts a link to Ann's own file where the records
// belong. Ann's game writes nothing through it and tells her why.
void TestTwoGames::linkOfAnotherUserIsToldAndNeverFollowed()
{
    REQUIRE_ROOT();
    QVERIFY(makeMachine(01777));
    const QString profile = home + "/profile";
    QVERIFY(writeAll(profile, "export LANG=C\n"));
    QVERIFY(own(profile, Ann, Ann, 0644));
    const QString records = shared + "/stat.stt";
    QCOMPARE(::symlink(QFile::encodeName(profile).constData(), QFile::encodeName(records).constData()), 0);
    QCOMPARE(::lchown(QFile::encodeName(records).constData(), Ben, Ben), 0);

    const Game game =
        playGame(records, {"Anna", "Boris"}, "is a link made by another user", user(Ann, Ann, Players), home);
    QVERIFY2(game.exitCode == 0, qPrintable(game.printed));
    QCOMPARE(readAll(profile), QByteArray("export LANG=C\n"));
    QVERIFY(QFileInfo(records).isSymLink());
}

// A file with one damaged byte near its start: the game's save would drop
// every entry after it. The old bytes are kept beside the file first, and
// the message says where.
void TestTwoGames::damagedFileIsCopiedBeforeTheGameRewritesIt()
{
    const QString records = dir->filePath("stat.stt");
    kemlot::RecordTables tables = kemlot::defaultRecordTables();
    for (int s = 0; s < 10; ++s)
        tables[0][s] = {"Keeper" + QByteArray::number(s), 900 - s};
    QByteArray bytes = kemlot::encodeRecordTables(tables);
    bytes[4 * (2 + 7) + 4] = '\x7f'; // the second entry's name length, past 24
    QVERIFY(writeAll(records, bytes));

    const Game game = playGame(records, {"Anna", "Boris"}, "could not be read whole");
    QVERIFY2(game.exitCode == 0, qPrintable(game.printed));
    const QStringList copies = QDir(dir->path()).entryList({"stat.stt.damaged-*"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readAll(dir->filePath(copies[0])), bytes);
    QVERIFY2(game.printed.contains(dir->filePath(copies[0])), qPrintable(game.printed));
    QCOMPARE(loseHard(records, 2), (QByteArrayList{"Anna", "Boris"}));
}

QTEST_GUILESS_MAIN(TestTwoGames)
#include "test_two_games.moc"
