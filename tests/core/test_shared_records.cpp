// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The records file shared by several games at once and by several users:
// real processes saving together, folders shared by a group or sticky,
// and a disk whose writes, syncs and renames fail.

#include "core/FileIO.h"
#include "core/RecordTables.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "support/Files.h"
#include "support/Users.h"
#include "support/Waiting.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace kemlot;

namespace {

using kemlot::driver::HeldLock;
using kemlot::driver::readAll;
using kemlot::driver::writeAll;

struct stat statOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool chownPath(const QString &path, uid_t owner, gid_t group)
{
    return ::chown(QFile::encodeName(path).constData(), owner, group) == 0;
}

bool chmodPath(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QString userTool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/records_user");
}

using kemlot::driver::Ann;
using kemlot::driver::Ben;
using kemlot::driver::Cat;
using kemlot::driver::Players;

// Runs records_user as a user (uid:gid[:group]); its exit code, -1 where it
// did not finish.
int runAs(const QStringList &arguments, const QString &user = {}, QString *errors = nullptr)
{
    QProcess process;
    QStringList args = arguments;
    if (!user.isEmpty())
        args << QStringLiteral("--as") << user;
    process.start(userTool(), args);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString user(uid_t uid, gid_t gid, gid_t group)
{
    return QStringLiteral("%1:%2:%3").arg(uid).arg(gid).arg(group);
}

// A disk that fails the calls named, from the nth of each on (counting
// from 1), with the error given; the others go through.
struct FailingDisk
{
    static inline int failFrom[4] = {0, 0, 0, 0};  // pwrite, fsync, ftruncate, rename; 0: never
    static inline int failUntil[4] = {0, 0, 0, 0}; // 0: for good
    static inline int calls[4] = {0, 0, 0, 0};
    static inline int error = EIO;

    static bool fails(int which)
    {
        const int n = ++calls[which];
        return failFrom[which] && n >= failFrom[which] && (!failUntil[which] || n <= failUntil[which]);
    }
    static ssize_t pwrite(int fd, const void *data, std::size_t size, off_t offset)
    {
        if (fails(0)) {
            errno = error;
            return -1;
        }
        return ::pwrite(fd, data, size, offset);
    }
    static int fsync(int fd)
    {
        if (fails(1)) {
            errno = error;
            return -1;
        }
        return ::fsync(fd);
    }
    static int ftruncate(int fd, off_t length)
    {
        if (fails(2)) {
            errno = error;
            return -1;
        }
        return ::ftruncate(fd, length);
    }
    static int renameat(int fromFolder, const char *from, int toFolder, const char *to)
    {
        if (fails(3)) {
            errno = error;
            return -1;
        }
        return ::renameat(fromFolder, from, toFolder, to);
    }

    FailingDisk()
    {
        for (int i = 0; i < 4; ++i)
            failFrom[i] = failUntil[i] = calls[i] = 0;
        fileCalls() = {pwrite, fsync, ftruncate, renameat};
    }
    ~FailingDisk() { fileCalls() = systemFileCalls(); }
};

} // namespace

class TestSharedRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        path = dir->filePath("stat.stt");
    }

    void gamesSavingAtOnceLoseNothing_data();
    void gamesSavingAtOnceLoseNothing();
    void groupSharedFileStaysShared();
    void secondLinkAndStickyFolderAreWrittenInPlace();
    void failingDiskNeverSaysSaved_data();
    void failingDiskNeverSaysSaved();
    void shorterFileWhoseLastSyncFailsGetsItsOldLengthBack();
    void rewriteThatCannotBePutBackIsDecidedOnce();
    void fileHeldByAnotherGameIsWaitedForAWhile();
    void leftoversOfKilledGamesGoWithTheNextSave();
    void leftoversInAHugeFolderGoOverTheNextSaves();
    void waiterLocksTheFileThatReplacedTheOneItWaitedFor();
    void rivalsNewFileAfterTheLockKeepsBothGamesResults();
    void readOnlyFileSystemIsToldAsSuch();
    void linksOfAnotherUserAreNeverFollowed_data();
    void linksOfAnotherUserAreNeverFollowed();
    void secondNameInASharedFolderIsLeftAlone();
    void groupFolderSharesTheFileWhateverTheUmask_data();
    void groupFolderSharesTheFileWhateverTheUmask();

private:
    // The player Ann's home, private to her, with a file of hers in it; and
    // a folder the players share, of the mode given.
    bool makeMachine(mode_t sharedMode)
    {
        home = dir->filePath("ann");
        shared = dir->filePath("shared");
        profile = home + "/profile";
        return chmodPath(dir->path(), 0755) && QDir().mkpath(home) && chownPath(home, Ann, Ann) &&
               chmodPath(home, 0700) && writeAll(profile, "export LANG=C\n") &&
               chownPath(profile, Ann, Ann) && QDir().mkpath(shared) && chownPath(shared, 0, Players) &&
               chmodPath(shared, sharedMode);
    }
    QString home, shared, profile;

    std::optional<QTemporaryDir> dir;
    QString path;
};

void TestSharedRecords::gamesSavingAtOnceLoseNothing_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("a folder that takes new files") << false;
    QTest::newRow("a read-only folder, the file written in place") << true;
}

// Fifteen games end their matches at the same moment, five at each speed,
// while a sixteenth reads the file over and over. Five games' two results
// each fill a speed's Best and Lose tables exactly: a lost save shows as a
// default entry. Many rounds, each on a fresh file.
void TestSharedRecords::gamesSavingAtOnceLoseNothing()
{
    QFETCH(bool, inPlace);
    if (inPlace && geteuid() != 0)
        QSKIP("the read-only folder needs a user other than root, made by root");
    const QString asUser = inPlace ? user(65534, 65534, 65534) : QString();
    constexpr int rounds = 10, games = 15;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(chmodPath(dir->path(), 0755));
        QFile::remove(path);
        QVERIFY(writeAll(path, encodeRecordTables(defaultRecordTables())));
        if (inPlace) {
            QVERIFY(chmodPath(path, 0666));
            QVERIFY(chmodPath(dir->path(), 0555));
        }
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 300;
        std::vector<std::unique_ptr<QProcess>> processes;
        const auto launch = [&](const QStringList &args) {
            auto process = std::make_unique<QProcess>();
            QStringList all = args;
            if (!asUser.isEmpty())
                all << QStringLiteral("--as") << asUser;
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(userTool(), all);
            processes.push_back(std::move(process));
        };
        for (int id = 0; id < games; ++id)
            launch({"save", path, QString::number(start), QString::number(id), QString::number(id % 3 + 1)});
        launch({"read", path, QString::number(start - 50), QString::number(start + 500)});
        for (auto &process : processes) {
            QVERIFY(process->waitForFinished(20000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }

        const QByteArray bytes = readAll(path);
        const RecordTables tables = decodeRecordTables(bytes);
        QCOMPARE(encodeRecordTables(tables), bytes); // the file decodes whole
        for (int speed = 1; speed <= 3; ++speed) {
            QStringList expected;
            for (int id = games - 1; id >= 0; --id)
                if (id % 3 + 1 == speed)
                    expected << QStringLiteral("s%1+").arg(id);
            for (int id = games - 1; id >= 0; --id)
                if (id % 3 + 1 == speed)
                    expected << QStringLiteral("s%1-").arg(id);
            QStringList best, lose;
            for (int s = 0; s < StoredSlots; ++s) {
                best << QString::fromLatin1(tables[recordTableNumber(speed, false) - 1][s].Name);
                lose.prepend(QString::fromLatin1(tables[recordTableNumber(speed, true) - 1][s].Name));
            }
            QCOMPARE(best, expected);
            QCOMPARE(lose, expected);
        }
        if (inPlace)
            QVERIFY(chmodPath(dir->path(), 0755));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
    }
}

// A folder a group shares (not setgid) and a group-writable file: every
// member saves, and the file keeps its group and mode, so that the next
// member may save too. A member's own file is replaced with one of the
// same group and mode.
void TestSharedRecords::groupSharedFileStaysShared()
{
    REQUIRE_ROOT();
    QVERIFY(chownPath(dir->path(), 0, Players));
    QVERIFY(chmodPath(dir->path(), 0775));
    QVERIFY(writeAll(path, encodeRecordTables(defaultRecordTables())));
    QVERIFY(chownPath(path, Ann, Players));
    QVERIFY(chmodPath(path, 0664));
    const auto restore = qScopeGuard([&] { chmodPath(dir->path(), 0755); });

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QString errors;
    for (uid_t member : {Ben, Cat, Ann, Ben}) {
        QCOMPARE(runAs({"save", path, QString::number(now), QString::number(member % 100), "1"},
                       user(member, member, Players), &errors),
                 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        const struct stat st = statOf(path);
        QCOMPARE(st.st_uid, Ann);
        QCOMPARE(st.st_gid, Players);
        QCOMPARE(st.st_mode & 07777, mode_t(0664));
    }
    // All four saves, Ben's twice: 503, 502, 502, 501, then 103, 102, 102, 101.
    const RecordTables tables = LoadRecordTables(path);
    QByteArrayList names;
    for (int s = 0; s < 9; ++s)
        names << tables[0][s].Name;
    QCOMPARE(names, (QByteArrayList{"s3+", "s2+", "s2+", "s1+", "s3-", "s2-", "s2-", "s1-", "Unknown"}));

    // Ben's own file, of the players' group: replaced by a new one of the same group and mode.
    QVERIFY(chownPath(path, Ben, Players));
    const ino_t before = statOf(path).st_ino;
    QCOMPARE(runAs({"save", path, QString::number(now), "7", "2"}, user(Ben, Ben, Players), &errors), 0);
    const struct stat st = statOf(path);
    QVERIFY(st.st_ino != before);
    QCOMPARE(st.st_uid, Ben);
    QCOMPARE(st.st_gid, Players);
    QCOMPARE(st.st_mode & 07777, mode_t(0664));
    QCOMPARE(LoadRecordTables(path)[1][0].Name, QByteArray("s7+"));
}

// A rename would part the file from its second name, and in a sticky
// folder another user's file cannot be replaced: both are written in place.
void TestSharedRecords::secondLinkAndStickyFolderAreWrittenInPlace()
{
    QVERIFY(writeAll(path, encodeRecordTables(defaultRecordTables())));
    const QString second = dir->filePath("records-link");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    const ino_t inode = statOf(path).st_ino;
    QVERIFY(SaveStat({"Linked", 40}, {"Pair", 30}, 1, path));
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(readAll(second), readAll(path));
    QCOMPARE(LoadRecordTables(second)[0][0], (TScoreRec{"Linked", 40}));
    QFile::remove(second);

    REQUIRE_ROOT();
    QVERIFY(chmodPath(dir->path(), 01777));
    QVERIFY(chownPath(path, Ann, Ann));
    QVERIFY(chmodPath(path, 0666));
    const auto restore = qScopeGuard([&] { chmodPath(dir->path(), 0755); });
    QString errors;
    QCOMPARE(runAs({"save", path, "0", "9", "3"}, user(Ben, Ben, Ben), &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(statOf(path).st_uid, Ann);
    QCOMPARE(LoadRecordTables(path)[2][0].Name, QByteArray("s9+"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
}

void TestSharedRecords::failingDiskNeverSaysSaved_data()
{
    QTest::addColumn<int>("call"); // 0 pwrite, 1 fsync, 2 ftruncate, 3 rename
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("until");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("sameInode");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("unsure");
    // The new file's own sync fails: written in place instead, and synced there.
    QTest::newRow("new file's sync") << 1 << 1 << 1 << true << true << QString() << QString();
    QTest::newRow("every sync") << 1 << 1 << 0 << false << true << "Input/output error" << QString();
    QTest::newRow("the rename") << 3 << 1 << 0 << true << true << QString() << QString();
    QTest::newRow("every write") << 0 << 1 << 0 << false << true << "Input/output error" << QString();
    // The new file is in place, but the folder's sync fails: the records
    // are in the file, and the save says that it may not last.
    QTest::newRow("the folder's sync") << 1 << 2 << 2 << true << false << QString() << "Input/output error";
}

void TestSharedRecords::failingDiskNeverSaysSaved()
{
    QFETCH(int, call);
    QFETCH(int, from);
    QFETCH(int, until);
    QFETCH(bool, saved);
    QFETCH(bool, sameInode);
    QFETCH(QString, reason);
    QFETCH(QString, unsure);
    QVERIFY(SaveStat({"Old", 70}, {"Older", 60}, 1, path));
    const QByteArray before = readAll(path);
    const ino_t inode = statOf(path).st_ino;
    SaveStatus status;
    {
        FailingDisk disk;
        FailingDisk::failFrom[call] = from;
        FailingDisk::failUntil[call] = until;
        status = SaveStat({"New", 90}, {"Newer", 80}, 1, path);
    }
    QCOMPARE(status.saved, saved);
    QCOMPARE(status.reason, reason);
    QCOMPARE(status.unsure, unsure);
    QCOMPARE(statOf(path).st_ino == inode, sameInode);
    if (saved || !sameInode)
        QCOMPARE(LoadRecordTables(path)[0][0], (TScoreRec{"New", 90}));
    else
        QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
}

// Long names replaced by short ones make the new file shorter; the last
// sync of the rewrite in place fails after the file was cut: the old bytes
// come back, and the old length with them.
void TestSharedRecords::shorterFileWhoseLastSyncFailsGetsItsOldLengthBack()
{
    RecordTables tables = defaultRecordTables();
    for (int s = 0; s < StoredSlots; ++s)
        tables[0][s] = {QByteArray(MaxNameLength, char('a' + s)), 100 - s};
    QVERIFY(writeAll(path, encodeRecordTables(tables)));
    const QByteArray before = readAll(path);
    SaveStatus status;
    {
        FailingDisk disk;
        FailingDisk::failFrom[3] = 1; // no rename: in place
        FailingDisk::failFrom[1] = 3; // the temporary file's sync, the rewrite's first, then its last
        FailingDisk::failUntil[1] = 3;
        status = SaveStat({"A", 500}, {"B", 400}, 1, path);
        QCOMPARE(FailingDisk::calls[2], 2); // cut to the new length, then back to the old
    }
    QVERIFY(!status);
    QCOMPARE(status.reason, QStringLiteral("Input/output error"));
    const QByteArray after = readAll(path);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after, before);
    QCOMPARE(LoadRecordTables(path)[0][9].Name, QByteArray(MaxNameLength, 'j'));
}

// A rewrite in place whose sync fails, and whose old bytes cannot be put
// back either: the file may hold the new bytes or not. The match is kept
// by the save's journal alone (the window says kept), and the next game
// decides from the file's bytes: the match is in once, never twice.
void TestSharedRecords::rewriteThatCannotBePutBackIsDecidedOnce()
{
    QVERIFY(SaveStat({"Earlier", 1}, {"Game", 2}, 2, path));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".second").constData()), 0);
    const QString store = dir->filePath("state/kemlot");
    SaveOutcome outcome;
    {
        FailingDisk disk;
        FailingDisk::failFrom[1] = 3; // the journal's sync, the store's, then the records' fails
        FailingDisk::failUntil[1] = 3;
        FailingDisk::failFrom[0] = 3; // the journal and the new bytes are written, the old ones not
        FailingDisk::failUntil[0] = 3;
        outcome = saveWithWaiting({{{"Anna", 7}, {"Ben", 3}, 2}}, path, store);
    }
    QVERIFY(!outcome.status);
    QVERIFY2(outcome.status.reason.contains("could not be written back"), qPrintable(outcome.status.reason));
    QCOMPARE(outcome.keptIn, store);
    QVERIFY(readWaiting(store, path).isEmpty()); // no entry beside the journal

    QVERIFY(saveWithWaiting({{{"Cat", 5}, {"Dan", 6}, 2}}, path, store).status);
    const RecordTables tables = LoadRecordTables(path);
    const RecordTable &lose = tables[std::size_t(recordTableNumber(2, true) - 1)];
    for (const QByteArray name : {"Anna", "Ben", "Cat", "Earlier"})
        QCOMPARE(std::count_if(lose.begin(), lose.begin() + StoredSlots,
                               [&](const TScoreRec &rec) { return rec.Name == name; }),
                 1);
    QCOMPARE(QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Another game holds the file longer than any save takes: the save waits a
// while, writes nothing and says the file is in use; once it is free, the
// same save goes through.
void TestSharedRecords::fileHeldByAnotherGameIsWaitedForAWhile()
{
    QVERIFY(SaveStat({"First", 10}, {"Second", 5}, 1, path));
    const QByteArray before = readAll(path);
    HeldLock held(path, LOCK_EX);
    QVERIFY(held.held());
    const SaveStatus status = SaveStat({"Waits", 50}, {"Too", 40}, 1, path);
    QVERIFY(!status);
    QVERIFY(status.inUse);
    QCOMPARE(status.reason, QStringLiteral("Another program holds a lock on the file"));
    QCOMPARE(readAll(path), before);
    held.letGo();
    QVERIFY(SaveStat({"Waits", 50}, {"Too", 40}, 1, path));
    QCOMPARE(LoadRecordTables(path)[0][0], (TScoreRec{"Waits", 50}));
}

// A game killed between making its temporary file and the rename leaves
// the file behind; the next save in the folder takes it away, and only
// what is surely such a file, and the player's own: never a file of the
// player's own that merely looks alike.
void TestSharedRecords::leftoversOfKilledGamesGoWithTheNextSave()
{
    const QStringList files{".stat.stt.kemlot-save-Ab12Cd",
                            ".stat.stt.kemlot-save-fresh1",
                            ".stat.stt.kemlot-save-a-b_cd",
                            ".other.kemlot-save-Xy98Zw",
                            "stat.stt.Ab12Cd",
                            "stat.stt.backup",
                            "stat.stt.copy01",
                            "stat.stt.202601"};
    for (const QString &name : files)
        QVERIFY(writeAll(dir->filePath(name), "x"));
    const utimbuf minuteAgo{std::time(nullptr) - 60, std::time(nullptr) - 60};
    for (const QString &name : files)
        if (name != ".stat.stt.kemlot-save-fresh1")
            QCOMPARE(::utime(QFile::encodeName(dir->filePath(name)).constData(), &minuteAgo), 0);
    const QString others = ".stat.stt.kemlot-save-Ben123";
    if (geteuid() == 0) { // another user's, killed in the same folder
        QVERIFY(writeAll(dir->filePath(others), "x"));
        QVERIFY(chownPath(dir->filePath(others), Ben, Ben));
        QCOMPARE(::utime(QFile::encodeName(dir->filePath(others)).constData(), &minuteAgo), 0);
    }
    QVERIFY(SaveStat({"Anna", 5}, {"Bo", 4}, 1, path));
    QStringList expected = files;
    expected.removeOne(".stat.stt.kemlot-save-Ab12Cd");
    expected << "stat.stt";
    if (geteuid() == 0)
        expected << others;
    expected.sort();
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// A folder of thousands of names: a save looks at only a part of them for
// leftovers, and the next saves go on where it stopped, until every
// leftover is gone; the player's own files all stay.
void TestSharedRecords::leftoversInAHugeFolderGoOverTheNextSaves()
{
    QStringList leftovers, own;
    for (int i = 0; i < 3000; ++i)
        own << QStringLiteral("note-%1").arg(i);
    for (int i = 0; i < 20; ++i)
        leftovers << QStringLiteral(".stat.stt.kemlot-save-Left%1").arg(i, 2, 10, QLatin1Char('0'));
    const utimbuf minuteAgo{std::time(nullptr) - 60, std::time(nullptr) - 60};
    for (const QString &name : own + leftovers) {
        QVERIFY(writeAll(dir->filePath(name), "x"));
        QCOMPARE(::utime(QFile::encodeName(dir->filePath(name)).constData(), &minuteAgo), 0);
    }
    const auto left = [&] {
        return QDir(dir->path()).entryList({".stat.stt.kemlot-save-*"}, QDir::Files | QDir::Hidden).size();
    };
    QVERIFY(SaveStat({"Anna", 5}, {"Bo", 4}, 1, path));
    QVERIFY2(left() > 0, "the first save read the whole folder");
    for (int save = 0; save < 8 && left() > 0; ++save)
        QVERIFY(SaveStat({"Anna", 5}, {"Bo", 4}, 1, path));
    QCOMPARE(left(), 0);
    QCOMPARE(QDir(dir->path()).entryList({"note-*"}, QDir::Files).size(), own.size());
}

void TestSharedRecords::linksOfAnotherUserAreNeverFollowed_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("sticky folder, a link to the player's file") << 01777 << false;
    QTest::newRow("sticky folder, a dangling link") << 01777 << true;
    QTest::newRow("group folder, a link to the player's file") << 02775 << false;
    QTest::newRow("group folder, a dangling link") << 02775 << true;
}

// Ben puts a link where the records belong, to a file of Ann's or to a
// name in her home that does not exist yet. Ann's game neither reads nor
// writes through it, nor makes the file it names, and says why. A link of
// her own there is followed, as ever.
void TestSharedRecords::linksOfAnotherUserAreNeverFollowed()
{
    REQUIRE_ROOT();
    QFETCH(int, folderMode);
    QFETCH(bool, dangling);
    QVERIFY(makeMachine(mode_t(folderMode)));
    const QString aliases = home + "/aliases"; // not there yet
    const QString target = dangling ? aliases : profile;
    const QString records = shared + "/stat.stt";
    const QByteArray link = QFile::encodeName(records);
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
    QCOMPARE(::lchown(link.constData(), Ben, Ben), 0);

    QString errors;
    QCOMPARE(runAs({"save", records, "0", "1", "1"}, user(Ann, Ann, Players), &errors), 1);
    QVERIFY2(errors.contains(records + " is a link made by another user"), qPrintable(errors));
    QCOMPARE(runAs({"load", records}, user(Ann, Ann, Players), &errors), 1);
    QVERIFY2(errors.contains(records + " is a link made by another user"), qPrintable(errors));
    QCOMPARE(readAll(profile), QByteArray("export LANG=C\n"));
    QVERIFY(!QFileInfo::exists(aliases));

    QVERIFY(QFile::remove(records));
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
    QCOMPARE(::lchown(link.constData(), Ann, Ann), 0);
    QCOMPARE(runAs({"save", records, "0", "1", "1"}, user(Ann, Ann, Players), &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QVERIFY(QFileInfo(records).isSymLink());
    QCOMPARE(LoadRecordTables(target)[0][0].Name, QByteArray("s1+"));
}

// Where the kernel lets one (fs.protected_hardlinks off, or root), a second
// name for a file of Ann's is put where the records belong, in a folder
// the group shares: Ann's game leaves the file alone and says why. In her
// own folder a second name works as ever: the file is written in place.
void TestSharedRecords::secondNameInASharedFolderIsLeftAlone()
{
    REQUIRE_ROOT();
    QVERIFY(makeMachine(02775));
    const QString records = shared + "/stat.stt";
    QCOMPARE(::link(QFile::encodeName(profile).constData(), QFile::encodeName(records).constData()), 0);
    QString errors;
    QCOMPARE(runAs({"save", records, "0", "2", "1"}, user(Ann, Ann, Players), &errors), 1);
    QVERIFY2(errors.contains("has another name (a hard link)"), qPrintable(errors));
    QCOMPARE(runAs({"load", records}, user(Ann, Ann, Players), &errors), 1);
    QVERIFY2(errors.contains("has another name (a hard link)"), qPrintable(errors));
    QCOMPARE(readAll(profile), QByteArray("export LANG=C\n"));

    const QString own = home + "/stat.stt", second = home + "/records-too";
    QVERIFY(writeAll(own, encodeRecordTables(defaultRecordTables())));
    QVERIFY(chownPath(own, Ann, Ann));
    QCOMPARE(::link(QFile::encodeName(own).constData(), QFile::encodeName(second).constData()), 0);
    QCOMPARE(runAs({"save", own, "0", "3", "1"}, user(Ann, Ann, Players), &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(statOf(own).st_ino, statOf(second).st_ino);
    QCOMPARE(decodeRecordTables(readAll(second))[0][0].Name, QByteArray("s3+")); // root: not his folder
}

void TestSharedRecords::groupFolderSharesTheFileWhateverTheUmask_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::newRow("setgid group folder") << 02775;
    QTest::newRow("group folder without setgid") << 0775;
}

// Under the usual umask 022 the first save of a member makes the file; it
// is the folder's group's and group-writable, so that every later member's
// save goes through.
void TestSharedRecords::groupFolderSharesTheFileWhateverTheUmask()
{
    REQUIRE_ROOT();
    QFETCH(int, folderMode);
    QVERIFY(makeMachine(mode_t(folderMode)));
    const QString records = shared + "/stat.stt";
    QString errors;
    for (uid_t member : {Ann, Ben, Cat}) {
        QCOMPARE(runAs({"save", records, "0", QString::number(member % 100), "1"},
                       user(member, member, Players), &errors),
                 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        const struct stat st = statOf(records);
        QCOMPARE(st.st_gid, Players);
        QCOMPARE(st.st_mode & 0777, mode_t(0664));
    }
    const RecordTables tables = LoadRecordTables(records);
    QCOMPARE((QByteArrayList{tables[0][0].Name, tables[0][1].Name, tables[0][2].Name}),
             (QByteArrayList{"s3+", "s2+", "s1+"}));
}

// A game waits for the file another holds; meanwhile a third puts a new
// file in its place. The waiter sees it, locks the new file and saves
// into it, long before its wait would run out.
void TestSharedRecords::waiterLocksTheFileThatReplacedTheOneItWaitedFor()
{
    QVERIFY(SaveStat({"First", 10}, {"Second", 5}, 1, path));
    HeldLock held(path, LOCK_EX);
    QVERIFY(held.held());
    QProcess waiter;
    QElapsedTimer took;
    took.start();
    waiter.start(userTool(), {"save", path, "0", "4", "1"});
    QVERIFY(waiter.waitForStarted());
    QTest::qWait(300);
    const QString replacement = dir->filePath("new.stt");
    QVERIFY(writeAll(replacement, encodeRecordTables(defaultRecordTables())));
    QCOMPARE(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
    QVERIFY(waiter.waitForFinished(5000));
    QCOMPARE(waiter.exitCode(), 0);
    QVERIFY2(took.elapsed() < RecordsLockWaitMs, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(LoadRecordTables(path)[0][0].Name, QByteArray("s4+"));
}

// A rival game holds the file's lock while a game that ends a match waits
// for it; before letting go, the rival puts a new file with its results in
// the old one's place. The waiter's lock on the old file guards nothing:
// it must save into the file the name stands for now, which holds the
// rival's results, and both games' results end up in the records.
void TestSharedRecords::rivalsNewFileAfterTheLockKeepsBothGamesResults()
{
    QVERIFY(SaveStat({"First", 10}, {"Second", 5}, 1, path));
    QProcess rival;
    rival.start(userTool(), {"rival", path, "R1", "60", "R2", "61", "1", "600"});
    QVERIFY(rival.waitForReadyRead(5000));
    QCOMPARE(rival.readLine().trimmed(), QByteArray("held"));
    QProcess saver;
    saver.setProcessChannelMode(QProcess::MergedChannels);
    saver.start(userTool(), {"finish", path, dir->filePath("state/kemlot"), "S1", "70", "S2", "71", "1"});
    QVERIFY(rival.waitForFinished(5000));
    QCOMPARE(rival.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rival.exitCode(), 0);
    QVERIFY(saver.waitForFinished(5000));
    const QByteArray said = saver.readAll();
    QVERIFY2(saver.exitStatus() == QProcess::NormalExit && saver.exitCode() == 0, said.constData());
    QCOMPARE(said.trimmed(), QByteArray("saved"));

    const RecordTables tables = LoadRecordTables(path);
    QByteArrayList best;
    for (int s = 0; s < 6; ++s)
        best << tables[0][std::size_t(s)].Name + ' ' + QByteArray::number(tables[0][std::size_t(s)].Points);
    QCOMPARE(best, (QByteArrayList{"S2 71", "S1 70", "R2 61", "R1 60", "First 10", "Second 5"}));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
}

// A records file on a file system mounted read-only: the save says so in
// the system's words, not as a permission.
void TestSharedRecords::readOnlyFileSystemIsToldAsSuch()
{
    REQUIRE_ROOT();
    const QString mounted = dir->filePath("ro");
    QVERIFY(QDir().mkpath(mounted));
    const QByteArray at = QFile::encodeName(mounted);
    if (::mount("kemlot-test", at.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("no tmpfs can be mounted here");
    const auto unmount = qScopeGuard([&] { ::umount2(at.constData(), MNT_DETACH); });
    const QString records = mounted + "/stat.stt";
    QVERIFY(SaveStat({"Kept", 7}, {"Too", 6}, 1, records));
    QCOMPARE(::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const QByteArray before = readAll(records);
    const SaveStatus status = SaveStat({"Lost", 9}, {"Gone", 8}, 1, records);
    QVERIFY(!status);
    QCOMPARE(status.reason, QStringLiteral("Read-only file system"));
    QCOMPARE(readAll(records), before);
    // Nothing there yet: the same.
    QCOMPARE(SaveStat({"Lost", 9}, {"Gone", 8}, 1, mounted + "/other.stt").reason,
             QStringLiteral("Read-only file system"));
}

QTEST_GUILESS_MAIN(TestSharedRecords)
#include "test_shared_records.moc"
