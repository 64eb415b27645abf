// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Results that wait in the player's store for their records file, as real
// processes of the players meet them: a full or read-only state folder,
// pipes where entries belong, a store that is not the player's, another
// user's huge shared file, a file-size limit and another user's link to a
// folder on the way to the records.

#include "core/RecordTables.h"
#include "core/RecordsFormat.h"
#include "support/Files.h"
#include "support/Users.h"
#include "support/Waiting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <optional>

#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kemlot;
using kemlot::driver::Ann;
using kemlot::driver::Ben;
using kemlot::driver::HeldLock;
using kemlot::driver::readAll;
using kemlot::driver::writeAll;

namespace {

QString as(uid_t uid)
{
    return QStringLiteral("%1:%1").arg(uid);
}

bool own(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool linkOf(uid_t owner, const QString &link, const QString &target)
{
    const QByteArray name = QFile::encodeName(link);
    return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0 &&
           ::lchown(name.constData(), owner, owner) == 0;
}

// One process of records_user as that user: its exit code (-1 where it did
// not end by itself) and what it printed.
struct Run
{
    int exitCode = -1;
    QString printed;
};

Run runAs(const QStringList &arguments, uid_t uid, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    QProcess process;
    process.setChildProcessModifier([fileSizeLimit] {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/records_user"),
                  arguments + QStringList{QStringLiteral("--as"), as(uid)});
    Run run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.printed = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// How many times a player's result is in the Lose Hard table, which takes
// every real result.
int timesIn(const QString &records, const QByteArray &name)
{
    const RecordTables tables = decodeRecordTables(readAll(records));
    const RecordTable &lose = tables[std::size_t(recordTableNumber(1, true) - 1)];
    return int(std::count_if(lose.begin(), lose.begin() + StoredSlots,
                             [&](const TScoreRec &rec) { return rec.Name == name; }));
}

// Folders deeper than any path can name, made and read one step at a
// time: STEP inside STEP, Depth times, below a folder.
const QByteArray Step(200, 'd');
constexpr int Depth = 25; // 25 x 201 bytes: past PATH_MAX

// The deepest folder, open; made where asked, root's, the last Ann's.
int deepFolder(const QString &below, bool make)
{
    int fd = ::open(QFile::encodeName(below).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < Depth && fd >= 0; ++i) {
        if (make && ::mkdirat(fd, Step.constData(), 0755) != 0)
            return ::close(fd), -1;
        const int next = ::openat(fd, Step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (make && fd >= 0 && ::fchown(fd, Ann, Ann) != 0)
        return ::close(fd), -1;
    return fd;
}

// Everything below a folder's descriptor, removed one step at a time.
void removeBelow(int folder)
{
    DIR *listing = ::fdopendir(::dup(folder));
    if (!listing)
        return;
    while (const dirent *e = ::readdir(listing)) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
            removeBelow(inner);
            ::close(inner);
            ::unlinkat(folder, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name, 0);
        }
    }
    ::closedir(listing);
}

// The tables of the records in such a folder.
RecordTables deepRecords(const QString &below)
{
    QByteArray bytes;
    const int folder = deepFolder(below, false);
    const int fd = folder >= 0 ? ::openat(folder, "stat.stt", O_RDONLY | O_CLOEXEC) : -1;
    char buffer[8192];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    if (fd >= 0)
        ::close(fd);
    if (folder >= 0)
        ::close(folder);
    return decodeRecordTables(bytes);
}

int timesIn(const RecordTables &tables, const QByteArray &name)
{
    const RecordTable &lose = tables[std::size_t(recordTableNumber(1, true) - 1)];
    return int(std::count_if(lose.begin(), lose.begin() + StoredSlots,
                             [&](const TScoreRec &rec) { return rec.Name == name; }));
}

// A tmpfs of its own, gone with the test.
struct Mounted
{
    explicit Mounted(const QString &folder, const QByteArray &options)
        : at(QFile::encodeName(folder))
    {
        mounted = ::mount("kemlot-test", at.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~Mounted()
    {
        if (mounted)
            ::umount2(at.constData(), MNT_DETACH);
    }
    Mounted(const Mounted &) = delete;
    Mounted &operator=(const Mounted &) = delete;

    QByteArray at;
    bool mounted = false;
};

} // namespace

class TestWaitingResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void waitingMatchGoesInOnceWhateverTheStateFolderMeets_data();
    void waitingMatchGoesInOnceWhateverTheStateFolderMeets();
    void storeNotThePlayersIsNeverUsed_data();
    void storeNotThePlayersIsNeverUsed();
    void pipesInTheStoreBlockNothing();
    void hugeSharedFileOfAnotherUserIsNeverCopied();
    void fileSizeLimitFailsTheSaveAndKeepsTheResults();
    void folderLinkOfAnotherUserOnThePathIsNeverFollowed();
    void endOfSessionWhileTheSaveWaitsForTheLock_data();
    void endOfSessionWhileTheSaveWaitsForTheLock();
    void stateFolderThatIsAnotherUsersLinkGetsNothingMade_data();
    void stateFolderThatIsAnotherUsersLinkGetsNothingMade();
    void recordsDeeperThanAnyPathKeepTheirOwnResults();
    void waitingFileOfTheBuildBeforeGoesInOnce_data();
    void waitingFileOfTheBuildBeforeGoesInOnce();

private:
    // Ann's match "A" waits in her store: her records are where a folder
    // of the same name stands, which is then taken away.
    bool makeMatchWait()
    {
        if (!QDir().mkpath(records))
            return false;
        const Run run = runAs({"finish", records, store, "A1", "11", "A2", "12", "1"}, Ann);
        return run.exitCode == 3 && QDir(records).removeRecursively();
    }
    Run finish(const QByteArray &name, uid_t uid = Ann)
    {
        return runAs({"finish", records, store, name + "1", "21", name + "2", "22", "1"}, uid);
    }

    std::optional<QTemporaryDir> dir;
    QString home, state, store, records;
};

void TestWaitingResults::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    home = dir->filePath("ann");
    state = home + "/state";
    store = state + "/kemlot";
    records = home + "/games/stat.stt";
    if (geteuid() != 0)
        return;
    QVERIFY(own(dir->path(), 0, 0755));
    QVERIFY(QDir().mkpath(home + "/games"));
    QVERIFY(QDir().mkpath(state));
    for (const QString &folder : {home, home + "/games", state})
        QVERIFY(own(folder, Ann, 0700));
}

void TestWaitingResults::waitingMatchGoesInOnceWhateverTheStateFolderMeets_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("state folder full") << "full";
    QTest::newRow("store read-only") << "read-only";
}

// A's match waits; then the state folder fills up, or the store becomes
// read-only. Every later match is saved; A goes in once, once the store
// can be written again, never before: a save carries a waiting match only
// with a journal of its own in the store (core/Journal.h).
void TestWaitingResults::waitingMatchGoesInOnceWhateverTheStateFolderMeets()
{
    REQUIRE_ROOT();
    QFETCH(QString, fault);
    std::optional<Mounted> tmpfs;
    if (fault == "full") {
        tmpfs.emplace(state, "size=64k,mode=0700,uid=" + QByteArray::number(Ann));
        if (!tmpfs->mounted)
            QSKIP("no tmpfs can be mounted here");
    }
    QVERIFY(makeMatchWait());
    QCOMPARE(readWaiting(store, records).size(), 1);
    if (fault == "full") {
        QFile filler(state + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
        }
    } else {
        QVERIFY(own(store, Ann, 0500));
    }

    for (const QByteArray match : {"B", "C"}) {
        const Run run = finish(match);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(timesIn(records, match + "1"), 1);
        QCOMPARE(timesIn(records, "A1"), 0);
    }
    if (fault == "full")
        QVERIFY(QFile::remove(state + "/filler"));
    else
        QVERIFY(own(store, Ann, 0700));
    QCOMPARE(runAs({"stop", records, store}, Ann).exitCode, 0);
    QCOMPARE(finish("D").exitCode, 0);
    QCOMPARE(timesIn(records, "A1"), 1);
    QCOMPARE(timesIn(records, "A2"), 1);
    QVERIFY(readWaiting(store, records).isEmpty());
}

void TestWaitingResults::storeNotThePlayersIsNeverUsed_data()
{
    QTest::addColumn<uid_t>("storeOwner");
    QTest::addColumn<int>("storeMode");
    QTest::addColumn<int>("stateMode");
    QTest::newRow("another user's store") << Ben << 0777 << 0700;
    QTest::newRow("the player's store, open to others") << Ann << 0777 << 0700;
    QTest::newRow("a state folder open to all") << Ann << 0700 << 0777;
}

// Ben's results wait in a store Ann's game might take for hers. Her game
// never puts them into her records, and never keeps hers there: her
// failed save says her results are lost, and why.
void TestWaitingResults::storeNotThePlayersIsNeverUsed()
{
    REQUIRE_ROOT();
    QFETCH(uid_t, storeOwner);
    QFETCH(int, storeMode);
    QFETCH(int, stateMode);
    // Ben's game keeps a match of his there, for Ann's records.
    QVERIFY(own(home, Ann, 0711));
    QVERIFY(own(home + "/games", Ann, 0711));
    QVERIFY(own(state, Ben, 0700));
    QVERIFY(QDir().mkpath(records));
    QCOMPARE(runAs({"finish", records, store, "Ben1", "31", "Ben2", "32", "1"}, Ben).exitCode, 3);
    QVERIFY(QDir(records).removeRecursively());
    QCOMPARE(readWaiting(store, records).size(), 1);
    QVERIFY(own(home, Ann, 0700));
    QVERIFY(own(home + "/games", Ann, 0700));
    QVERIFY(own(store, storeOwner, mode_t(storeMode)));
    QVERIFY(own(state, Ann, mode_t(stateMode)));

    QCOMPARE(finish("A").exitCode, 0);
    QCOMPARE(timesIn(records, "A1"), 1);
    QCOMPARE(timesIn(records, "Ben1"), 0);

    QVERIFY(QFile::remove(records));
    QVERIFY(QDir().mkpath(records));
    const Run lost = finish("L");
    QCOMPARE(lost.exitCode, 1);
    QVERIFY2(lost.printed.contains("is not the player's own folder"), qPrintable(lost.printed));
    QCOMPARE(readWaiting(store, records).size(), 1); // Ben's, untouched
}

// Pipes stand where an entry, a journal and a half-kept entry would: a
// save and the program's end go through at once; the entry's pipe is set
// aside and told, and nothing is read from any of them.
void TestWaitingResults::pipesInTheStoreBlockNothing()
{
    REQUIRE_ROOT();
    QVERIFY(makeMatchWait());
    const QByteArray hash =
        QCryptographicHash::hash(waitingKeys(records).first(), QCryptographicHash::Sha1).toHex().left(8);
    const QString entry = store + "/e." + hash + ".00000000000110000000";
    for (const QString &pipe : {entry, store + "/c." + hash + ".Fifo01", store + "/t.Fifo02"}) {
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(own(pipe, Ann, 0600));
    }
    const Run run = finish("B");
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.printed.contains("set aside " + store + "/damaged.e." + hash), qPrintable(run.printed));
    QCOMPARE(timesIn(records, "A1"), 1);
    QCOMPARE(timesIn(records, "B1"), 1);
    QCOMPARE(runAs({"stop", records, store}, Ann).exitCode, 0);
    QCOMPARE(finish("C").exitCode, 0);
    QCOMPARE(timesIn(records, "A1"), 1);
}

// Ben's records, open to all in a sticky folder, grown sparse to 300 MB:
// Ann's game may only rewrite them in place, which it cannot do for a file
// that size. It says so, keeps her results, and copies nothing of the file
// anywhere. A small damaged file of his is copied once, and no more than
// the reader could use and a little more.
void TestWaitingResults::hugeSharedFileOfAnotherUserIsNeverCopied()
{
    REQUIRE_ROOT();
    const QString shared = dir->filePath("shared");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(own(shared, 0, 01777));
    records = shared + "/stat.stt";
    QVERIFY(writeAll(records, encodeRecordTables(defaultRecordTables())));
    QVERIFY(own(records, Ben, 0666));
    QCOMPARE(::truncate(QFile::encodeName(records).constData(), 300 << 20), 0);

    for (const QByteArray match : {"A", "B"}) {
        const Run run = finish(match);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.printed.contains("File too large"), qPrintable(run.printed));
    }
    QCOMPARE(readWaiting(store, records).size(), 2);
    const QStringList copies{"stat.stt.damaged-*"};
    QCOMPARE(QDir(shared).entryList(copies, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(store).entryList(copies, QDir::Files | QDir::Hidden), QStringList());

    // Damaged inside its tables: after 14 entries one with a name of 25
    // characters, then nothing.
    QVERIFY(writeAll(records, encodeRecordTables(defaultRecordTables()).left(14 * 36) +
                                  QByteArray("\0\0\0\0\x19\0\0\0", 8)));
    QCOMPARE(::truncate(QFile::encodeName(records).constData(), 2 * MaxRecordsFileSize), 0);
    QCOMPARE(finish("C").exitCode, 0);
    const QStringList made = QDir(shared).entryList(copies, QDir::Files);
    QCOMPARE(made.size(), 1);
    QCOMPARE(QFileInfo(shared + '/' + made[0]).size(), DamagedCopySize);
    for (const QByteArray name : {"A1", "B1", "C1"})
        QCOMPARE(timesIn(records, name), 1);
    QCOMPARE(finish("D").exitCode, 0);
    QCOMPARE(QDir(shared).entryList(copies, QDir::Files).size(), 1);
}

// Files may grow to 1000 bytes only (ulimit -f): the records' new file
// cannot be written, nor the old one rewritten. The game is not ended by
// the signal the system sends: the save fails in the system's words, the
// results are kept, the records are as they were and nothing half written
// is left; without the limit they go in, once.
void TestWaitingResults::fileSizeLimitFailsTheSaveAndKeepsTheResults()
{
    REQUIRE_ROOT();
    QCOMPARE(finish("E").exitCode, 0);
    const QByteArray before = readAll(records);
    QVERIFY(before.size() > 1000);
    const Run run = runAs({"finish", records, store, "A1", "11", "A2", "12", "1"}, Ann, 1000);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.printed.contains("File too large"), qPrintable(run.printed));
    QCOMPARE(readAll(records), before);
    QCOMPARE(QDir(home + "/games").entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
    QCOMPARE(runAs({"stop", records, store}, Ann).exitCode, 0);
    QCOMPARE(timesIn(records, "A1"), 1);
}

// Ann's records are behind a link of her own to a folder the players
// share; in it Ben has put a link to a folder of his where hers belongs.
// Her game follows her link, never his, and says why.
void TestWaitingResults::folderLinkOfAnotherUserOnThePathIsNeverFollowed()
{
    REQUIRE_ROOT();
    const QString shared = dir->filePath("shared"), bens = dir->filePath("ben");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(own(shared, 0, 01777));
    QVERIFY(QDir().mkpath(bens));
    QVERIFY(own(bens, Ben, 0777));
    const QString mine = home + "/shared", his = shared + "/games";
    QVERIFY(linkOf(Ann, mine, shared));
    QVERIFY(linkOf(Ben, his, bens));
    records = mine + "/games/stat.stt";

    const Run run = finish("A");
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.printed.contains(shared + "/games is a link made by another user"), qPrintable(run.printed));
    QCOMPARE(QDir(bens).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFile::remove(his));
    QVERIFY(QDir().mkpath(his));
    QVERIFY(own(his, Ann, 0755));
    QCOMPARE(finish("B").exitCode, 0);
    QCOMPARE(timesIn(records, "A1"), 1);
    QCOMPARE(timesIn(records, "B1"), 1);
}

void TestWaitingResults::endOfSessionWhileTheSaveWaitsForTheLock_data()
{
    QTest::addColumn<int>("heldMs"); // from the signal on
    QTest::newRow("the lock let go within the wait") << 500;
    QTest::newRow("the lock held past the wait") << RecordsLockWaitMs + 1000;
}

// The session ends (SIGTERM) while a finished match's save waits for the
// lock another program holds on the records. The save goes on: where the
// lock comes free in time the match is saved, else it is kept in the
// store; only then does the signal end the game. A later save puts a kept
// match in, once.
void TestWaitingResults::endOfSessionWhileTheSaveWaitsForTheLock()
{
    REQUIRE_ROOT();
    QFETCH(int, heldMs);
    QCOMPARE(finish("E").exitCode, 0);
    auto held = std::make_unique<HeldLock>(records, LOCK_SH);
    QVERIFY(held->held());
    QProcess game;
    game.start(QCoreApplication::applicationDirPath() + QStringLiteral("/records_user"),
               {"finish", records, store, "T1", "31", "T2", "32", "1", "--as", as(Ann)});
    QVERIFY(game.waitForStarted());
    const auto stop = qScopeGuard([&] {
        if (game.state() != QProcess::NotRunning) {
            game.kill();
            game.waitForFinished();
        }
    });
    // Waiting for the lock: the records open in the game.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(game.processId());
    const auto hasRecordsOpen = [&] {
        for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == records)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasRecordsOpen(), 5000);
    QTest::qWait(50);
    QCOMPARE(::kill(pid_t(game.processId()), SIGTERM), 0);
    const bool inTime = heldMs < RecordsLockWaitMs;
    // Let go in time, the game still waits for it; else its wait runs out
    // while the lock is held.
    QCOMPARE(game.waitForFinished(heldMs), !inTime);
    held.reset();
    QVERIFY(game.state() == QProcess::NotRunning || game.waitForFinished(5000));
    QCOMPARE(game.exitStatus(), QProcess::CrashExit);
    QCOMPARE(game.exitCode(), SIGTERM); // (the signal's number, for a process a signal ended)
    const QByteArray said = game.readAllStandardOutput() + game.readAllStandardError();
    if (inTime) {
        QCOMPARE(timesIn(records, "T1"), 1);
        QCOMPARE(timesIn(records, "T2"), 1);
        QVERIFY2(readWaiting(store, records).isEmpty(), said.constData());
    } else {
        QCOMPARE(timesIn(records, "T1"), 0);
        QCOMPARE(readWaiting(store, records), (QList<MatchResults>{{{"T1", 31}, {"T2", 32}, 1}}));
        QCOMPARE(finish("U").exitCode, 0);
        QCOMPARE(timesIn(records, "T1"), 1);
        QCOMPARE(timesIn(records, "T2"), 1);
        QVERIFY(readWaiting(store, records).isEmpty());
    }
    QCOMPARE(timesIn(records, "E1"), 1);
}

void TestWaitingResults::stateFolderThatIsAnotherUsersLinkGetsNothingMade_data()
{
    QTest::addColumn<QString>("stateHome"); // below the shared folder, where Ben's link is "state"
    QTest::newRow("the state folder Ben's link") << "state";
    QTest::newRow("the state folder missing beyond Ben's link") << "state/deeper";
}

// Ann's state folder is a link Ben made, in a folder the players share,
// to a private folder of Ann's. Her save fails, and her results cannot
// be kept: nothing is made through his link, and her game says that they
// are lost, and why.
void TestWaitingResults::stateFolderThatIsAnotherUsersLinkGetsNothingMade()
{
    REQUIRE_ROOT();
    QFETCH(QString, stateHome);
    const QString shared = dir->filePath("shared"), mine = home + "/private";
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(own(shared, 0, 01777));
    QVERIFY(QDir().mkpath(mine));
    QVERIFY(own(mine, Ann, 0700));
    QVERIFY(linkOf(Ben, shared + "/state", mine));
    store = shared + '/' + stateHome + "/kemlot";
    QVERIFY(QDir().mkpath(records)); // a folder where the records belong: the save fails

    const Run run = finish("A");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.printed.startsWith("lost: ") &&
                 run.printed.contains(shared + "/state is a link made by another user"),
             qPrintable(run.printed));
    QCOMPARE(QDir(mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"state"});
}

// Two records files, each in a folder deeper than any path can name, which
// the game reaches by going in one folder at a time and then naming
// "stat.stt". A match kept waiting for one goes into that one, once, and
// never into the other.
void TestWaitingResults::recordsDeeperThanAnyPathKeepTheirOwnResults()
{
    REQUIRE_ROOT();
    const QString one = dir->filePath("one"), two = dir->filePath("two");
    const auto removeDeep = qScopeGuard([&] {
        for (const QString &below : {one, two}) {
            const int fd = ::open(QFile::encodeName(below).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                removeBelow(fd);
                ::close(fd);
            }
        }
    });
    for (const QString &below : {one, two}) {
        QVERIFY(QDir().mkpath(below));
        const int fd = deepFolder(below, true);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const auto play = [&](const QString &below, const QByteArray &name) {
        return runAs({"--in", below, QString::fromLatin1(Step), QString::number(Depth), "finish", "stat.stt",
                      store, name + "1", "21", name + "2", "22", "1"},
                     Ann);
    };
    // A folder where the first records belong: the save fails, the match waits.
    int folder = deepFolder(one, false);
    QVERIFY(folder >= 0);
    QCOMPARE(::mkdirat(folder, "stat.stt", 0755), 0);
    const Run kept = play(one, "A");
    QVERIFY2(kept.exitCode == 3, qPrintable(kept.printed));
    QCOMPARE(::unlinkat(folder, "stat.stt", AT_REMOVEDIR), 0);
    ::close(folder);

    const Run other = play(two, "B");
    QVERIFY2(other.exitCode == 0, qPrintable(other.printed));
    QCOMPARE(timesIn(deepRecords(two), "B1"), 1);
    QCOMPARE(timesIn(deepRecords(two), "A1"), 0);
    const Run own = play(one, "C");
    QVERIFY2(own.exitCode == 0, qPrintable(own.printed));
    const RecordTables first = deepRecords(one), second = deepRecords(two);
    for (const QByteArray name : {"A1", "A2", "C1", "C2"}) {
        QCOMPARE(timesIn(first, name), 1);
        QCOMPARE(timesIn(second, name), 0);
    }
    QCOMPARE(timesIn(second, "B1"), 1);
    QCOMPARE(QDir(store).entryList({"e.*"}, QDir::Files | QDir::System), QStringList());
}

void TestWaitingResults::waitingFileOfTheBuildBeforeGoesInOnce_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("whole") << "whole";
    QTest::newRow("a line that is no match's") << "bad line";
    QTest::newRow("a header of another format") << "bad header";
}

// The build before kept Ann's waiting results in one file of its own,
// "unsaved-results": two matches for her records. Her next save puts both
// in, once, and the file goes; a damaged one is set aside, told, and what
// could be read of it goes in once. Later saves take nothing of it again.
void TestWaitingResults::waitingFileOfTheBuildBeforeGoesInOnce()
{
    REQUIRE_ROOT();
    QFETCH(QString, shape);
    QVERIFY(QDir().mkpath(store));
    QVERIFY(own(store, Ann, 0700));
    const QByteArray path = QFile::encodeName(records).toHex();
    QByteArray text = shape == "bad header" ? "kemlot unsaved results 2\n" : "kemlot unsaved results 1\n";
    text += path + " 1 " + QByteArray("A1").toHex() + " 11 " + QByteArray("A2").toHex() + " 12\n";
    if (shape == "bad line")
        text += path + " 1 " + QByteArray("X1").toHex() + " eleven - 12\n";
    text += path + " 1 - 13 " + QByteArray("B2").toHex() + " 14\n";
    const QString old = store + "/unsaved-results", aside = store + "/damaged.unsaved-results";
    QVERIFY(writeAll(old, text));
    QVERIFY(own(old, Ann, 0600));

    const Run first = finish("C");
    QVERIFY2(first.exitCode == 0, qPrintable(first.printed));
    QVERIFY(!QFile::exists(old));
    if (shape == "whole") {
        QVERIFY2(!first.printed.contains("set aside"), qPrintable(first.printed));
        QVERIFY(!QFile::exists(aside));
    } else {
        QVERIFY2(first.printed.contains("set aside " + aside), qPrintable(first.printed));
        QCOMPARE(readAll(aside), text);
    }
    const auto counts = [&] {
        return QList<int>{timesIn(records, "A1"), timesIn(records, "A2"), timesIn(records, ""),
                          timesIn(records, "B2"), timesIn(records, "X1"), timesIn(records, "C1")};
    };
    if (shape == "bad header") // nothing of a file of another format is taken: at most once
        QVERIFY(timesIn(records, "A1") <= 1);
    else // (the unnamed player's result is told by its empty name)
        QCOMPARE(counts(), (QList<int>{1, 1, 1, 1, 0, 1}));
    const QList<int> after = counts();

    const Run second = finish("D");
    QVERIFY2(second.exitCode == 0 && !second.printed.contains("set aside"), qPrintable(second.printed));
    QCOMPARE(counts(), after);
    QCOMPARE(timesIn(records, "D1"), 1);
    QCOMPARE(QFile::exists(aside), shape != "whole");
    QVERIFY(readWaiting(store, records).isEmpty());
}

QTEST_GUILESS_MAIN(TestWaitingResults)
#include "test_waiting_results.moc"
