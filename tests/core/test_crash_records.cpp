// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A game killed (SIGKILL) at any instant of a save that carries a waiting
// result, and the games after it. strace first lists the file calls of
// such a save, then kills a fresh game just before each of them in turn;
// the next game settles what the killed one left. Every match's results
// are then in the records exactly once, the file is whole, and nothing of
// the killed save is left behind.

#include "core/RecordTables.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "core/WaitingResults.h"
#include "support/Files.h"
#include "support/Users.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kemlot;
using kemlot::driver::Ann;
using kemlot::driver::Ben;
using kemlot::driver::readAll;
using kemlot::driver::writeAll;

namespace {

// Replace: Ann's own file in her own folder. InPlace: Ben's file (0666) in
// root's folder, where nobody can make a file. Sticky: Ben's file (0666) in
// a sticky folder open to all: Ann can only rewrite it in place, Ben can
// put a new file in its place.
enum class Way { Replace, InPlace, Sticky };

// The calls by which a save changes files, or their locks; an open only
// where it makes a file. "?": a name this machine's system lacks is no error.
const QStringList FileCallNames{"open",      "openat",  "creat",    "rename",    "renameat",
                                "renameat2", "unlink",  "unlinkat", "link",      "linkat",
                                "pwrite64",  "write",   "fsync",    "fdatasync", "ftruncate",
                                "mkdir",     "mkdirat", "flock",    "fchown",    "fchmod"};

QString traceSet()
{
    return QStringLiteral("trace=?") + FileCallNames.join(QStringLiteral(",?"));
}

// One file call of a traced save: the call, which of the process's calls
// of that name it was (from 1, as strace's when= counts), and its line.
struct FileCall
{
    QByteArray name;
    int occurrence = 0;
    QByteArray line;

    // The call as the test tells it: no result, no padding.
    QString shown() const { return QString::fromLatin1(line.left(line.lastIndexOf(" = ")).simplified()); }
};

QList<FileCall> fileCallsOf(const QByteArray &trace)
{
    static const QRegularExpression call(QStringLiteral(R"(^(?:\d+\s+)?([a-z0-9_]+)\((.*)$)"));
    QList<FileCall> calls;
    QHash<QByteArray, int> seen;
    for (const QByteArray &line : trace.split('\n')) {
        const QRegularExpressionMatch m = call.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const QByteArray name = m.captured(1).toLatin1();
        const int occurrence = ++seen[name];
        if ((name == "open" || name == "openat") && !m.captured(2).contains(QLatin1String("O_CREAT")))
            continue;
        calls.append({name, occurrence, line.mid(m.capturedStart(1))});
    }
    return calls;
}

struct Ran
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray output;
};

Ran run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return ran;
    }
    ran.finished = true;
    ran.status = process.exitStatus();
    ran.code = process.exitCode();
    ran.output = process.readAll();
    return ran;
}

bool endedWith(const Ran &ran, int code)
{
    return ran.finished && ran.status == QProcess::NormalExit && ran.code == code;
}

QString userTool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/records_user");
}

QString as(uid_t uid)
{
    return QStringLiteral("%1:%1").arg(uid);
}

bool own(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool makeFolder(const QString &path, uid_t owner, mode_t mode)
{
    return QDir().mkpath(path) && own(path, owner, mode);
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Every file in the folder a minute old, as a killed game's leftovers are
// by the time the next game comes. (The build before's waiting file is
// older than any of them: it keeps its time.)
bool backdate(const QString &folder)
{
    const timespec minuteAgo{std::time(nullptr) - 60, 0};
    const timespec times[2] = {minuteAgo, minuteAgo};
    for (const QString &name : namesIn(folder).filter(QRegularExpression("^(?!unsaved-results$)")))
        if (::utimensat(AT_FDCWD, QFile::encodeName(folder + QLatin1Char('/') + name).constData(), times,
                        AT_SYMLINK_NOFOLLOW) != 0)
            return false;
    return true;
}

// A match of two results at the Hard speed; every real result goes into the
// Lose Hard table, lowest points first.
struct Match
{
    QByteArray one, two;
    int points; // the first result's; the second has one more
};
// The waiting match has the lowest points: were it in twice, all four would show.
const Match Earlier{"E1", "E2", 20}, Waiting{"A1", "A2", 10}, Killed{"B1", "B2", 50}, Clean{"C1", "C2", 30},
    Others{"D1", "D2", 40};

QStringList finish(const QString &records, const QString &store, const Match &match, uid_t player)
{
    return {QStringLiteral("finish"),
            records,
            store,
            QString::fromLatin1(match.one),
            QString::number(match.points),
            QString::fromLatin1(match.two),
            QString::number(match.points + 1),
            QStringLiteral("1"),
            QStringLiteral("--as"),
            as(player)};
}

int timesIn(const RecordTables &tables, const QByteArray &name)
{
    const RecordTable &lose = tables[std::size_t(recordTableNumber(1, true) - 1)];
    return int(std::count_if(lose.begin(), lose.begin() + StoredSlots,
                             [&](const TScoreRec &rec) { return rec.Name == name; }));
}

// Small ext4 file systems on loop devices, each mounted at a folder of its
// own name below a folder, for a power cut: the images copied as the
// devices hold them at that instant (what no sync asked for is mostly not
// there yet), then the copies mounted in their place on the same devices,
// so that the files keep their identities.
struct Disks
{
    QString below;
    QStringList names, devices;
    QString error; // empty while all is well

    static bool ok(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return false;
        if (output)
            *output = process.readAllStandardOutput().trimmed();
        return true;
    }
    QString image(const QString &name, const char *kind) const { return below + '/' + name + kind; }
    QByteArray point(int i) const { return QFile::encodeName(below + '/' + names[i]); }

    // Mounts the images on the devices, and takes the file system's own
    // folder out of its root.
    bool mountAll()
    {
        for (int i = 0; i < int(names.size()); ++i) {
            const QByteArray device = devices[i].toLocal8Bit();
            if (::mount(device.constData(), point(i).constData(), "ext4", 0, nullptr) != 0) {
                error = QStringLiteral("%1 cannot be mounted: %2").arg(devices[i], strerror(errno));
                return false;
            }
            ::rmdir((point(i) + "/lost+found").constData());
        }
        return true;
    }

    bool make(const QString &folder, const QStringList &on, const QStringList &mkfsOptions = {})
    {
        below = folder;
        for (const QString &name : on) {
            QByteArray device;
            if (!QDir().mkpath(below + '/' + name) ||
                !ok(QStringLiteral("truncate"), {"-s", "16M", image(name, ".img")}) ||
                !ok(QStringLiteral("mkfs.ext4"),
                    QStringList{"-q", "-F"} + mkfsOptions + QStringList{image(name, ".img")})) {
                error = QStringLiteral("no ext4 image can be made here");
                return false;
            }
            if (!ok(QStringLiteral("losetup"), {"-f", "--show", image(name, ".img")}, &device)) {
                error = QStringLiteral("no loop device can be attached here");
                return false;
            }
            names << name;
            devices << QString::fromLocal8Bit(device);
        }
        return mountAll();
    }

    void unmountAll()
    {
        for (int i = int(names.size()) - 1; i >= 0; --i)
            ::umount2(point(i).constData(), 0);
    }
    // The copies put back over the images, the device's own cache of
    // them dropped: the device is never let go, so no other program can
    // take it meanwhile.
    bool powerCut()
    {
        for (const QString &name : names)
            if (!ok(QStringLiteral("cp"),
                    {"--sparse=always", image(name, ".img"), image(name, ".cut.img")})) {
                error = QStringLiteral("the images could not be copied");
                return false;
            }
        unmountAll();
        for (int i = 0; i < int(names.size()); ++i)
            if (!ok(QStringLiteral("cp"),
                    {"--sparse=always", image(names[i], ".cut.img"), image(names[i], ".img")}) ||
                !ok(QStringLiteral("blockdev"), {"--flushbufs", devices[i]})) {
                error = QStringLiteral("%1 could not take the copy").arg(devices[i]);
                return false;
            }
        return mountAll();
    }

    ~Disks()
    {
        unmountAll();
        for (const QString &device : devices)
            ok(QStringLiteral("losetup"), {"-d", device});
    }
};

// Why small file systems on loop devices cannot be made here; empty where they can.
QString noLoopDisks()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("no loop devices here");
    for (const char *tool : {"mkfs.ext4", "losetup", "blockdev"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool),
                                           {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
                .isEmpty())
            return QStringLiteral("%1 is not installed").arg(tool);
    return {};
}

// What waits for the records when Ann's next game starts: her match kept
// in her store; the same and another in the file the build before kept
// waiting results in; or nothing, her state folder not even made.
enum class Start { Kept, OldFile, NoStateFolder };

// The other match of the build before's waiting file.
const Match OldKept{"G1", "G2", 12};

// The build before's file of waiting results, with those matches for the
// records.
QByteArray oldWaitingFile(const QString &records, const QList<Match> &matches)
{
    QByteArray text = "kemlot unsaved results 1\n";
    for (const Match &m : matches)
        text += QFile::encodeName(records).toHex() + " 1 " + m.one.toHex() + ' ' +
                QByteArray::number(m.points) + ' ' + m.two.toHex() + ' ' + QByteArray::number(m.points + 1) +
                '\n';
    return text;
}

// One case: a records file with an earlier match in it, and what the start
// says waiting for it; the records as the way says. Ben has a store of his
// own.
struct Case
{
    explicit Case(Way how, Start from = Start::Kept, bool twoDisks = false)
        : way(how)
        , start(from)
    {
        // The records' folder and Ann's state folder each on a file system of its own.
        if (twoDisks && !disks.make(dir.path(), {"records", "state"})) {
            ready = disks.error;
            return;
        }
        records = dir.filePath("records/stat.stt");
        // Without a state folder, Ann's is where her home (state) has none yet.
        store = dir.filePath(start == Start::NoStateFolder ? "state/xdg/kemlot" : "state/kemlot");
        othersStore = dir.filePath("ben/kemlot");
        trace = dir.filePath("save.trace");
        ready = make();
    }

    QString make()
    {
        const QString folder = dir.filePath("records");
        if (!dir.isValid() || ::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 ||
            !makeFolder(dir.filePath("state"), Ann, 0700) || !makeFolder(dir.filePath("ben"), Ben, 0700) ||
            !makeFolder(othersStore, Ben, 0700))
            return QStringLiteral("the folders could not be made");
        if (way == Way::Replace) {
            if (!makeFolder(folder, Ann, 0755))
                return QStringLiteral("the records folder could not be made");
        } else if (!makeFolder(folder, 0, way == Way::Sticky ? 01777 : 0755) ||
                   !writeAll(records, encodeRecordTables(defaultRecordTables())) ||
                   !own(records, Ben, 0666)) {
            return QStringLiteral("Ben's records file could not be made");
        }
        if (const Ran ran = run(userTool(), finish(records, store, Earlier, Ann)); !endedWith(ran, 0))
            return QStringLiteral("the earlier match was not saved: ") + QString::fromLocal8Bit(ran.output);
        inode = statOf(records).st_ino;
        if (start == Start::NoStateFolder) {
            waiting = false;
            return QDir(dir.filePath("state/xdg")).removeRecursively() ? QString()
                                                                       : QStringLiteral("the store stayed");
        }
        if (start == Start::OldFile) {
            alsoOnce << OldKept;
            const QString old = store + QStringLiteral("/unsaved-results");
            return makeFolder(store, Ann, 0700) &&
                           writeAll(old, oldWaitingFile(records, {Waiting, OldKept})) && own(old, Ann, 0600)
                       ? QString()
                       : QStringLiteral("the old waiting file could not be made");
        }
        // A file nobody may write: the save fails, and Ann's game keeps the match.
        const mode_t mode = statOf(records).st_mode & 07777;
        if (::chmod(QFile::encodeName(records).constData(), 0444) != 0)
            return QStringLiteral("the records could not be made read-only");
        const Ran kept = run(userTool(), finish(records, store, Waiting, Ann));
        if (::chmod(QFile::encodeName(records).constData(), mode) != 0 || !endedWith(kept, 3) ||
            readWaiting(store, records) != QList<MatchResults>{{{"A1", 10}, {"A2", 11}, 1}})
            return QStringLiteral("the match was not kept waiting: ") + QString::fromLocal8Bit(kept.output);
        return {};
    }

    // Ann's next match, under strace: extra are strace's options.
    Ran saveKilled(const QStringList &extra) const
    {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                              traceSet()};
        arguments << extra << userTool() << finish(records, store, Killed, Ann);
        return run(QStandardPaths::findExecutable(QStringLiteral("strace")), arguments);
    }

    // After the killed save (or the whole one): Ben's match where asked, then
    // Ann's clean game, and what they left. killedSaid: the killed match's
    // window said it was saved.
    QStringList settle(bool othersSave, bool killedSaid) const
    {
        QStringList wrong;
        const auto expect = [&](bool ok, const QString &what) {
            if (!ok)
                wrong << what;
        };
        if (othersSave) {
            const Ran ran = run(userTool(), finish(records, othersStore, Others, Ben));
            expect(endedWith(ran, 0), "Ben's match was not saved: " + QString::fromLocal8Bit(ran.output));
        }
        if (!backdate(dir.filePath("records")) || !backdate(store))
            return {QStringLiteral("the files could not be made older")};
        const Ran clean = run(userTool(), finish(records, store, Clean, Ann));
        expect(endedWith(clean, 0),
               "the clean game's match was not saved: " + QString::fromLocal8Bit(clean.output));

        const QByteArray bytes = readAll(records);
        const RecordTables tables = decodeRecordTables(bytes);
        expect(encodeRecordTables(tables) == bytes,
               QStringLiteral("the records file is not whole (%1 bytes)").arg(bytes.size()));
        QList<Match> once{Earlier, Clean};
        if (othersSave)
            once << Others;
        once << alsoOnce;
        // The waiting match is in once, or, where another player's save
        // came between, the clean game may say it cannot know, and leave
        // it aside: never saved again.
        const bool told = clean.output.contains("cannot know: " + Waiting.one + ' ');
        expect(!told || othersSave,
               "the clean game could not place the waiting match: " + QString::fromLocal8Bit(clean.output));
        if (told || !waiting)
            expect(timesIn(tables, Waiting.one) <= int(waiting) &&
                       timesIn(tables, Waiting.two) <= int(waiting),
                   QStringLiteral("the waiting match is in the records more than once"));
        else
            once << Waiting;
        for (const Match &match : once)
            for (const QByteArray &name : {match.one, match.two})
                expect(timesIn(tables, name) == 1,
                       QStringLiteral("%1 is in the records %2 times").arg(name).arg(timesIn(tables, name)));
        const int killed = timesIn(tables, Killed.one);
        expect(killed == timesIn(tables, Killed.two) && killed <= 1 &&
                   (killed == 1 || (!killedSaid && !killedIn)),
               QStringLiteral("the killed match is in the records %1 and %2 times")
                   .arg(killed)
                   .arg(timesIn(tables, Killed.two)));

        expect(readWaiting(store, records).isEmpty(), QStringLiteral("results still wait"));
        expect(namesIn(store).isEmpty(), "left in Ann's store: " + namesIn(store).join(' '));
        // A file torn inside its entries is damaged to anybody who reads it
        // without the journal, and may be copied aside.
        const QStringList beside =
            namesIn(dir.filePath("records"))
                .filter(QRegularExpression(damageAllowed ? "^(?!stat\\.stt\\.damaged-)" : ""));
        expect(beside == QStringList{"stat.stt"}, "left beside the records: " + beside.join(' '));
        // Ben's game keeps its copy of a damaged file in his store where it
        // can make none beside the records.
        const QStringList copies = namesIn(othersStore).filter(QRegularExpression("damaged"));
        expect(damageAllowed || copies.isEmpty(), "Ben's game called the file damaged: " + copies.join(' '));
        const struct stat st = statOf(records);
        // (A replaced file's inode number may come back for the file that
        // replaces it in turn: only a rewrite in place is told by it.)
        if (way == Way::Replace)
            expect(st.st_uid == Ann && (st.st_mode & 07777) == 0644,
                   QStringLiteral("the records are not Ann's file, 0644"));
        else if (way == Way::Sticky && othersSave)
            expect(st.st_uid == Ben && (st.st_mode & 07777) == 0666,
                   QStringLiteral("the records are not Ben's file, 0666"));
        else
            expect(st.st_uid == Ben && (st.st_mode & 07777) == 0666 && st.st_ino == inode,
                   QStringLiteral("the records are not Ben's file of before, 0666"));
        return wrong;
    }

    const Way way;
    const Start start;
    bool waiting = true; // Ann's match A waits for the records
    QTemporaryDir dir;
    Disks disks;
    QString records, store, othersStore, trace;
    ino_t inode = 0;
    QString ready; // empty once made; else what went wrong
    // What settle expects besides: matches in once, the killed match in
    // (its save can be finished from the journal), and a damaged copy of a
    // torn file beside the records allowed.
    QList<Match> alsoOnce;
    bool killedIn = false;
    bool damageAllowed = false;
};

} // namespace

class TestCrashRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesEveryMatchOnce_data();
    void killedSaveLeavesEveryMatchOnce();
    void saveKilledWhilePuttingTheOldBytesBackLeavesEveryMatchOnce();
    void saveKilledInsideItsWriteLeavesEveryMatchOnce_data();
    void saveKilledInsideItsWriteLeavesEveryMatchOnce();
    void repairThatFailsKeepsTheJournalForTheNextGame();
    void killedSaveWhereFilesHaveNoBirthTimeIsDecidedByTheTables();
};

void TestCrashRecords::killedSaveLeavesEveryMatchOnce_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("othersSave"); // Ben saves between the killed game and the clean one
    QTest::addColumn<Start>("start");
    QTest::addColumn<bool>("powerCut"); // records and store on two file systems; the power cut at the kill
    QTest::newRow("a new file in the records' place") << Way::Replace << false << Start::Kept << false;
    QTest::newRow("rewritten in place, a journal in the store")
        << Way::InPlace << false << Start::Kept << false;
    QTest::newRow("rewritten in place, another player saves before the next game")
        << Way::InPlace << true << Start::Kept << false;
    QTest::newRow("rewritten in place, the owner puts a new file in place before the next game")
        << Way::Sticky << true << Start::Kept << false;
    QTest::newRow("the build before's waiting file, a new file in the records' place")
        << Way::Replace << false << Start::OldFile << false;
    QTest::newRow("the build before's waiting file, rewritten in place")
        << Way::InPlace << false << Start::OldFile << false;
    // The first save in place makes the store for its journal.
    QTest::newRow("no state folder, rewritten in place, the owner saves in place next")
        << Way::InPlace << true << Start::NoStateFolder << false;
    QTest::newRow("no state folder, rewritten in place, the owner puts a new file in place next")
        << Way::Sticky << true << Start::NoStateFolder << false;
    QTest::newRow("power cut, two file systems, a new file in the records' place")
        << Way::Replace << false << Start::Kept << true;
    QTest::newRow("power cut, two file systems, rewritten in place")
        << Way::InPlace << false << Start::Kept << true;
}

void TestCrashRecords::killedSaveLeavesEveryMatchOnce()
{
    REQUIRE_ROOT();
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed (scripts/setup installs it)");
    QFETCH(Way, way);
    QFETCH(bool, othersSave);
    QFETCH(Start, start);
    QFETCH(bool, powerCut);
    if (const QString missing = noLoopDisks(); powerCut && !missing.isEmpty())
        QSKIP(qPrintable(missing + ": the power cut needs two small file systems"));

    // The whole save, traced: its file calls, and what it leaves.
    QList<FileCall> calls;
    {
        Case whole(way, start, powerCut);
        if (powerCut && !whole.disks.error.isEmpty())
            QSKIP(qPrintable("the power cut needs two small file systems: " + whole.disks.error));
        QVERIFY2(whole.ready.isEmpty(), qPrintable(whole.ready));
        if (powerCut) {
            // The cut loses what nobody synced, or it shows nothing.
            const QString unsynced = whole.dir.filePath("records/unsynced");
            QVERIFY(writeAll(unsynced, "never synced"));
            QVERIFY2(whole.disks.powerCut(), qPrintable(whole.disks.error));
            if (QFileInfo::exists(unsynced))
                QSKIP("a power cut cannot be emulated here: what was never synced reached the image");
        }
        const Ran ran = whole.saveKilled({});
        if (ran.output.contains("ptrace"))
            QSKIP(qPrintable("strace cannot trace here: " + QString::fromLocal8Bit(ran.output)));
        QVERIFY2(endedWith(ran, 0), ran.output.constData());
        calls = fileCallsOf(readAll(whole.trace));
        QVERIFY(!calls.isEmpty());
        const QStringList wrong = whole.settle(othersSave, true);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }
    qInfo("%d file calls in the save", int(calls.size()));
    // Each of those calls in turn: killed just before it.
    QStringList found;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const FileCall &at = calls[i];
        Case killed(way, start, powerCut);
        QVERIFY2(killed.ready.isEmpty(), qPrintable(killed.ready));
        const Ran ran =
            killed.saveKilled({QStringLiteral("-e"), QStringLiteral("inject=%1:signal=KILL:when=%2")
                                                         .arg(QString::fromLatin1(at.name))
                                                         .arg(at.occurrence)});
        // Killed, and at that very call: the calls before it as in the whole save.
        const QByteArray trace = readAll(killed.trace);
        const QList<FileCall> reached = fileCallsOf(trace);
        const QString where =
            QStringLiteral("killed before call %1, %2").arg(i + 1).arg(at.shown().left(100));
        QVERIFY2(ran.finished && ran.status == QProcess::CrashExit &&
                     trace.contains("+++ killed by SIGKILL +++"),
                 qPrintable(where + ": not killed\n" + QString::fromLocal8Bit(ran.output)));
        const bool same =
            reached.size() == i + 1 && std::equal(reached.begin(), reached.end(), calls.begin(),
                                                  [](const FileCall &a, const FileCall &b) {
                                                      return a.name == b.name && a.occurrence == b.occurrence;
                                                  });
        QVERIFY2(same && reached.last().line.endsWith("= ?"),
                 qPrintable(where + ": killed elsewhere\n" + QString::fromLocal8Bit(trace)));
        QVERIFY2(!powerCut || killed.disks.powerCut(), qPrintable(where + ": " + killed.disks.error));
        const QStringList wrong = killed.settle(othersSave, false);
        if (!wrong.isEmpty())
            found << where + ": " + wrong.join(QStringLiteral("; "));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// Ann's rewrite in place of Ben's records fails at its sync, and her game
// is killed while it puts the old bytes back: the file is part old, part
// new. Her next game makes it whole from her journal: every match once.
void TestCrashRecords::saveKilledWhilePuttingTheOldBytesBackLeavesEveryMatchOnce()
{
    REQUIRE_ROOT();
    for (const int part : {4, 512, 1024}) {
        Case torn(Way::InPlace);
        QVERIFY2(torn.ready.isEmpty(), qPrintable(torn.ready));
        const Ran ran = run(userTool(), QStringList{"--torn-restore", QString::number(part)} +
                                            finish(torn.records, torn.store, Killed, Ann));
        QVERIFY2(ran.finished && ran.status == QProcess::CrashExit, ran.output.constData());
        const QStringList wrong = torn.settle(false, false);
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QString::number(part) + ": " + wrong.join(QStringLiteral("; "))));
    }
}

void TestCrashRecords::saveKilledInsideItsWriteLeavesEveryMatchOnce_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("othersSave");
    QTest::addColumn<int>("part"); // bytes of the new records that reach the file; < 0: all but that many
    // The new records (1920 bytes) are shorter than the old (2080): the
    // old file's tail stays after them until the write is cut. Torn at a
    // few bytes, at the disk's sectors, and short of its end.
    for (const int part : {4, 512, 1024, 1536, -4}) {
        const QByteArray at = QByteArray::number(part);
        QTest::newRow("in place, killed after " + at + " bytes") << Way::InPlace << false << part;
        QTest::newRow("in place, killed after " + at + " bytes, the owner saves in place next")
            << Way::InPlace << true << part;
        QTest::newRow("in place, killed after " + at + " bytes, the owner puts a new file in place next")
            << Way::Sticky << true << part;
    }
}

// Ann's game rewrites Ben's records in place with her waiting match and a
// new one, and is killed inside the write: part of the new bytes reached
// the file, the old ones after them. Her next game finishes the write from
// her journal; where Ben saved in between, it cannot know, says so, and
// never puts the waiting match in twice. Ben's records are all kept.
void TestCrashRecords::saveKilledInsideItsWriteLeavesEveryMatchOnce()
{
    REQUIRE_ROOT();
    QFETCH(Way, way);
    QFETCH(bool, othersSave);
    QFETCH(int, part);
    Case torn(way);
    QVERIFY2(torn.ready.isEmpty(), qPrintable(torn.ready));
    const int oldSize = int(readAll(torn.records).size());
    const int bytes = part < 0 ? 1920 + part : part;
    const Ran ran = run(userTool(), QStringList{"--torn-write", QString::number(bytes)} +
                                        finish(torn.records, torn.store, Killed, Ann));
    QVERIFY2(ran.finished && ran.status == QProcess::CrashExit, ran.output.constData());
    // Torn as the row says: the old length, the new bytes' first part.
    QCOMPARE(readAll(torn.records).size(), oldSize);
    torn.killedIn = !othersSave;
    torn.damageAllowed = othersSave;
    const QStringList wrong = torn.settle(othersSave, false);
    // Torn inside the tables that come before the earlier match's, the file
    // reads to Ben's game, which cannot see Ann's journal, as damaged at the
    // tear: his game keeps a copy of it whole, and its save holds only the
    // tables before the tear. Nothing in the file's own format lets another
    // game read past a tear. (A kill tears one write only between two pages
    // of a file over 4 KiB; a power cut between two of the disk's sectors.)
    if (othersSave && part == 512)
        QEXPECT_FAIL("", "a tear inside the tables loses, for another user's game, what follows it",
                     Continue);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// After a torn write in place, the next game's repair write fails (the disk
// full once): that game's save fails and says so, and the journal, the only
// copy of the old bytes, stays with its entries. The game after it repairs,
// and every match is in once.
void TestCrashRecords::repairThatFailsKeepsTheJournalForTheNextGame()
{
    REQUIRE_ROOT();
    Case torn(Way::InPlace);
    QVERIFY2(torn.ready.isEmpty(), qPrintable(torn.ready));
    const Ran killed =
        run(userTool(), QStringList{"--torn-write", "960"} + finish(torn.records, torn.store, Killed, Ann));
    QVERIFY2(killed.finished && killed.status == QProcess::CrashExit, killed.output.constData());
    const QStringList journals = namesIn(torn.store).filter(QRegularExpression("^c\\."));
    QCOMPARE(journals.size(), 1);
    const QByteArray tornBytes = readAll(torn.records);

    const Match failing{"F1", "F2", 60};
    const Ran failed =
        run(userTool(), QStringList{"--fail-write"} + finish(torn.records, torn.store, failing, Ann));
    QVERIFY2(failed.finished && failed.status == QProcess::NormalExit && failed.code != 0 &&
                 !failed.output.contains("saved\n") && failed.output.contains("No space left on device"),
             failed.output.constData());
    QCOMPARE(namesIn(torn.store).filter(QRegularExpression("^c\\.")), journals);
    const QList<MatchResults> waiting = readWaiting(torn.store, torn.records);
    QVERIFY2(waiting.contains(MatchResults{{"A1", 10}, {"A2", 11}, 1}), failed.output.constData());
    // Nothing of the failed repair counts as the file's: it is as the kill left it.
    QCOMPARE(readAll(torn.records), tornBytes);

    torn.killedIn = true;
    if (failed.code == 3) // kept: it goes in with the next game
        torn.alsoOnce << failing;
    const QStringList wrong = torn.settle(false, false);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// On a file system that keeps no birth times (ext4 with small inodes, as
// older systems made it), an inode number is all that tells one file from
// a later one. Ann's save, carrying Wendy and Xavier's waiting match, is
// killed just before its new file takes the records' place. Ben's games
// save on: the first sweeps the killed save's file, and a later one's new
// file gets its inode number, and takes the records' place. Ann's next game
// must not read that as her save's commit: the tables say her matches are
// not in, and both go in once.
void TestCrashRecords::killedSaveWhereFilesHaveNoBirthTimeIsDecidedByTheTables()
{
    REQUIRE_ROOT();
    if (const QString missing = noLoopDisks(); !missing.isEmpty())
        QSKIP(qPrintable(missing + ": the records need a small file system of their own"));
    QTemporaryDir dir;
    Disks disks;
    if (!disks.make(dir.path(), {"records"}, {"-I", "128"}))
        QSKIP(qPrintable("the records need a small file system of their own: " + disks.error));
    const QString path = dir.filePath("records/stat.stt"), store = dir.filePath("state/kemlot");
    QVERIFY(SaveStat({"Earlier", 1}, {"Game", 2}, 1, path));
    struct statx born = {};
    QVERIFY(::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &born) == 0);
    if (born.stx_mask & STATX_BTIME)
        QSKIP("this ext4 keeps birth times in small inodes too");

    QString reason;
    QVERIFY2(
        keepWaiting(openStore(store, true), recordsKey(path), {{"Wendy", 900}, {"Xavier", 950}, 1}, reason),
        qPrintable(reason));
    const Ran killed =
        run(userTool(), {"--kill-at-rename", "finish", path, store, "Kira", "910", "Karl", "960", "1"});
    QVERIFY2(killed.finished && killed.status == QProcess::CrashExit, killed.output.constData());
    const QStringList left =
        QDir(dir.filePath("records")).entryList({".stat.stt.kemlot-save-*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    const QString killedFile = dir.filePath("records/" + left[0]);
    const ino_t killedInode = statOf(killedFile).st_ino;
    const struct timespec minuteAgo[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(killedFile).constData(), minuteAgo, 0), 0);

    for (int id = 1; id <= 20 && (QFileInfo::exists(killedFile) || statOf(path).st_ino != killedInode); ++id)
        QVERIFY(endedWith(run(userTool(), {"save", path, "0", QString::number(id), "1"}), 0));
    if (statOf(path).st_ino != killedInode)
        QSKIP("the file system never gave the records the killed save's inode number again");

    const Ran next = run(userTool(), {"stop", path, store});
    QVERIFY2(endedWith(next, 0), next.output.constData());
    QVERIFY2(!next.output.contains("cannot know"), next.output.constData());
    const RecordTables tables = LoadRecordTables(path);
    const RecordTable &best = tables[std::size_t(recordTableNumber(1, false) - 1)];
    for (const QByteArray name : {"Wendy", "Xavier", "Kira", "Karl"})
        QVERIFY2(std::count_if(best.begin(), best.begin() + StoredSlots,
                               [&](const TScoreRec &rec) { return rec.Name == name; }) == 1,
                 name.constData());
    QVERIFY(readWaiting(store, path).isEmpty());
}

QTEST_GUILESS_MAIN(TestCrashRecords)
#include "test_crash_records.moc"
