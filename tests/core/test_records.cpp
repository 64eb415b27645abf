// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordTables.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "core/Speed.h"
#include "support/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace kemlot;

namespace {

QByteArray unit(std::uint32_t u)
{
    QByteArray out(4, '\0');
    qToLittleEndian(u, out.data());
    return out;
}

// One entry as the file holds it; length overrides the name's own length.
QByteArray entry(std::int32_t points, const QByteArray &name, std::int64_t length = -2)
{
    QByteArray out = unit(std::uint32_t(points) ^ PointsMask);
    out += unit(std::uint32_t(length == -2 ? name.size() : length));
    for (char c : name)
        out += unit(std::uint32_t(static_cast<unsigned char>(c)) ^ CharMask);
    return out;
}

// Entries numbered 1..n, named "e1", "e2", ...
QByteArray entries(int n)
{
    QByteArray out;
    for (int b = 1; b <= n; ++b)
        out += entry(b * 10, "e" + QByteArray::number(b));
    return out;
}

int entriesKept(const RecordTables &tables)
{
    const RecordTables defaults = defaultRecordTables();
    int kept = 0;
    for (int b = 0; b < StoredEntries; ++b)
        if (tables[b / 10][b % 10] != defaults[b / 10][b % 10])
            kept = b + 1;
    return kept;
}

using kemlot::driver::readAll;
using kemlot::driver::writeAll;

// A save by a user without root's rights, who meets the permission checks
// that root passes: in a child that drops to nobody when the suite runs as
// root, else right here. Before the save the child may lower its file size
// limit. ran is false, with why, where dropping is impossible.
struct Unprivileged
{
    bool ran = false;
    QString why;
    SaveStatus status;
};

Unprivileged saveUnprivileged(const QString &path, const TScoreRec &rec1, const TScoreRec &rec2,
                              rlim_t fileSizeLimit = RLIM_INFINITY)
{
    const auto save = [&] {
        if (fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        return SaveStat(rec1, rec2, 1, path);
    };
    if (geteuid() != 0) {
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
        Unprivileged result{true, {}, save()};
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        return result;
    }
    int channel[2];
    if (pipe(channel) != 0)
        return {false, QStringLiteral("no pipe"), {}};
    const pid_t child = fork();
    if (child < 0)
        return {false, QStringLiteral("no fork"), {}};
    if (child == 0) {
        ::close(channel[0]);
        const passwd *nobody = getpwnam("nobody");
        QByteArray report;
        if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0) {
            report = "drop:" + QByteArray(std::strerror(errno));
        } else {
            const SaveStatus status = save();
            report = (status.saved ? "1:" : "0:") + status.reason.toUtf8();
        }
        // The parent reads what came; a short write shows as "the child said nothing".
        const bool told =
            ::write(channel[1], report.constData(), std::size_t(report.size())) == report.size();
        _exit(told ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(channel[0]);
    int exitStatus = 0;
    waitpid(child, &exitStatus, 0);
    if (report.startsWith("drop:"))
        return {false, QStringLiteral("cannot drop to nobody: ") + QString::fromUtf8(report.mid(5)), {}};
    if (!report.startsWith("1:") && !report.startsWith("0:"))
        return {false, QStringLiteral("the child said nothing"), {}};
    SaveStatus status = notSaved(QString::fromUtf8(report.mid(2)));
    status.saved = report.startsWith("1:");
    return {true, {}, status};
}

struct FileId
{
    dev_t device;
    ino_t inode;
    uid_t owner;
    mode_t mode;
    nlink_t links;
};

FileId fileId(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino, st.st_uid, st.st_mode, st.st_nlink};
}

// A match's two results at a speed (1 Hard), for tables built by the rules'
// own insertion.
struct Played
{
    QByteArray one;
    std::int32_t points1;
    QByteArray two;
    std::int32_t points2;
    int speed = 1;
};

RecordTables played(RecordTables tables, std::initializer_list<Played> matches)
{
    for (const Played &m : matches)
        insertResults(tables, m.speed, {m.one, m.points1}, {m.two, m.points2});
    return tables;
}

// The tables as the file holds them: slots 1..10.
QByteArray bytesOf(const RecordTables &tables)
{
    return encodeRecordTables(tables);
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath("stat.stt");
        QFile::remove(path);
    }

    // An empty folder of that name in the test's own folder, which the
    // unprivileged user may enter.
    QString freshFolder(const QString &name)
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString folder = dir.filePath(name);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QDir(folder).removeRecursively();
        return QDir().mkpath(folder) ? folder : QString();
    }

    void defaultsAreUnknownWithZeroOr999();
    void encodingRoundTripsAndHasTheDocumentedSize();
    void firstMatchCreatesTheFile();
    void equalResultsKeepPlayerOneAhead();
    void bestTableOfDefaultsRefusesAZeroResult();
    void tablesWithoutNewResultsSortTheirDefaultsIn();
    void olderEqualEntryStaysAhead();
    void damagedFilesKeepTheWholeEntriesBefore_data();
    void damagedFilesKeepTheWholeEntriesBefore();
    void damagedCopyNeverTakesAnotherFilesName();
    void randomBytesNeverLeaveTheTables();
    void characterUnitsIgnoreTheirUpperBits();
    void fileOfTodaysShapeIsReadTableByTable();
    void saveThatCannotWriteLeavesTheOldFile_data();
    void saveThatCannotWriteLeavesTheOldFile();
    void writeErrorInTheMiddleLeavesTheOldFile();
    void oddRecordsFilesAreReadAsDefaults_data();
    void oddRecordsFilesAreReadAsDefaults();
    void linkIsFollowedToItsTarget();
    void sharedFileInAReadOnlyFolderIsWrittenInPlace();
    void inPlaceWriteThatFailsPutsTheOldBytesBack();
    void unprivilegedSaveThatCannotWriteSaysWhy_data();
    void unprivilegedSaveThatCannotWriteSaysWhy();
    void laterSavesAreToldFromEverythingElse_data();
    void laterSavesAreToldFromEverythingElse();

private:
    QTemporaryDir dir;
    QString path;
};

void TestRecords::defaultsAreUnknownWithZeroOr999()
{
    const RecordTables tables = LoadRecordTables(path); // no file
    for (int t = 1; t <= 6; ++t)
        for (const TScoreRec &rec : tables[t - 1])
            QCOMPARE(rec, (TScoreRec{"Unknown", t <= 3 ? 0 : 999}));
    QCOMPARE(tables, defaultRecordTables());
}

void TestRecords::encodingRoundTripsAndHasTheDocumentedSize()
{
    RecordTables tables = defaultRecordTables();
    const QByteArray defaults = encodeRecordTables(tables);
    // "Unknown" is seven character units: 60 × (2 + 7) units.
    QCOMPARE(defaults.size(), 4 * (120 + 60 * 7));
    QCOMPARE(defaults.left(4 * 9), entry(0, "Unknown"));

    tables[0][0] = {"\xff\x80 \xc0\xe9", -5};
    tables[5][9] = {QByteArray(), 2147483647};
    tables[2][4] = {QByteArray(24, 'z'), -2147483647 - 1};
    QCOMPARE(decodeRecordTables(encodeRecordTables(tables)), tables);

    // The store cuts a longer name itself, whoever hands it one: 24 bytes
    // go into the file, and the entries after it stay whole.
    RecordTables longer = defaultRecordTables();
    longer[0][0] = {QByteArray("abcdefghijklmnopqrstuvwxyz0123"), 7};
    const QByteArray bytes = encodeRecordTables(longer);
    QCOMPARE(bytes.size(), defaults.size() + 4 * (24 - 7));
    QCOMPARE(bytes.left(4 * 26), entry(7, "abcdefghijklmnopqrstuvwx"));
    const RecordTables back = decodeRecordTables(bytes);
    QCOMPARE(back[0][0], (TScoreRec{"abcdefghijklmnopqrstuvwx", 7}));
    QCOMPARE(back[0][1], (TScoreRec{"Unknown", 0}));
    QCOMPARE(back[5][9], (TScoreRec{"Unknown", 999}));
    QVERIFY(SaveStat({QByteArray(30, 'q'), 40}, {"Bo", 1}, 1, path));
    QCOMPARE(LoadRecordTables(path)[0][0], (TScoreRec{QByteArray(24, 'q'), 40}));
}

void TestRecords::firstMatchCreatesTheFile()
{
    QVERIFY(SaveStat({"Anna", 120}, {"Bo", 0}, 1, path));
    const QByteArray bytes = readAll(path);
    // Best Hard: Anna and nine Unknown; Lose Hard: Bo, Anna and eight Unknown;
    // four untouched tables of ten Unknown.
    QCOMPARE(bytes.size(), 4 * (120 + (4 + 9 * 7) + (2 + 4 + 8 * 7) + 40 * 7));

    const RecordTables tables = LoadRecordTables(path);
    // Best Hard takes only the result above the default zeros.
    QCOMPARE(tables[0][0], (TScoreRec{"Anna", 120}));
    for (int s = 1; s < 10; ++s)
        QCOMPARE(tables[0][s], (TScoreRec{"Unknown", 0}));
    // Lose Hard takes both, lowest first, ahead of the defaults.
    QCOMPARE(tables[3][0], (TScoreRec{"Bo", 0}));
    QCOMPARE(tables[3][1], (TScoreRec{"Anna", 120}));
    QCOMPARE(tables[3][2], (TScoreRec{"Unknown", 999}));
    for (int t : {1, 2, 4, 5})
        QCOMPARE(tables[t], defaultRecordTables()[t]);
}

void TestRecords::equalResultsKeepPlayerOneAhead()
{
    QVERIFY(SaveStat({"First", 500}, {"Second", 500}, 2, path));
    const RecordTables tables = LoadRecordTables(path);
    QCOMPARE(tables[1][0].Name, QByteArray("First"));
    QCOMPARE(tables[1][1].Name, QByteArray("Second"));
    QCOMPARE(tables[4][0].Name, QByteArray("First"));
    QCOMPARE(tables[4][1].Name, QByteArray("Second"));
}

void TestRecords::bestTableOfDefaultsRefusesAZeroResult()
{
    QVERIFY(SaveStat({"Zero", 0}, {"Zilch", 0}, 3, path));
    const RecordTables tables = LoadRecordTables(path);
    QCOMPARE(tables[2], defaultRecordTables()[2]);
    QCOMPARE(tables[5][0].Name, QByteArray("Zero"));
    QCOMPARE(tables[5][1].Name, QByteArray("Zilch"));
}

void TestRecords::tablesWithoutNewResultsSortTheirDefaultsIn()
{
    // A Best Hard table of negative points (never written by the game) loses
    // its two lowest to the two default zeros of slots 11 and 12.
    QByteArray bytes;
    for (int s = 1; s <= 10; ++s)
        bytes += entry(-s, "n" + QByteArray::number(s));
    QVERIFY(writeAll(path, bytes));
    QVERIFY(SaveStat({"A", 50}, {"B", 60}, 2, path));
    const RecordTables tables = LoadRecordTables(path);
    QCOMPARE(tables[0][0], (TScoreRec{"Unknown", 0}));
    QCOMPARE(tables[0][1], (TScoreRec{"Unknown", 0}));
    QCOMPARE(tables[0][2], (TScoreRec{"n1", -1}));
    QCOMPARE(tables[0][9], (TScoreRec{"n8", -8}));
}

void TestRecords::olderEqualEntryStaysAhead()
{
    QVERIFY(SaveStat({"Old", 300}, {"x", 1}, 1, path));
    QVERIFY(SaveStat({"New", 300}, {"y", 1}, 1, path));
    const RecordTables tables = LoadRecordTables(path);
    QCOMPARE(tables[0][0].Name, QByteArray("Old"));
    QCOMPARE(tables[0][1].Name, QByteArray("New"));
    QCOMPARE(tables[3][0].Name, QByteArray("x"));
    QCOMPARE(tables[3][1].Name, QByteArray("y"));
}

void TestRecords::damagedFilesKeepTheWholeEntriesBefore_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("readWhole"); // every byte read: a save keeps no copy
    QTest::newRow("empty") << QByteArray() << 0 << true;
    QTest::newRow("3 bytes") << QByteArray("\x01\x02\x03", 3) << 0 << false;
    QTest::newRow("one entry and 3 stray bytes") << entries(1) + QByteArray(3, '\x7f') << 1 << false;
    QTest::newRow("points only") << entries(2) + unit(PointsMask) << 2 << false;
    QTest::newRow("name cut short") << entries(3) + entry(5, "abcdef").chopped(8) << 3 << false;
    QTest::newRow("length 25") << entries(4) + entry(5, QByteArray(25, 'a')) + entries(1) << 4 << false;
    QTest::newRow("length -1") << entries(5) + entry(5, "a", -1) + entries(1) << 5 << false;
    QTest::newRow("length 2^31 - 1") << entries(1) + entry(5, "", 0x7fffffff) << 1 << false;
    QTest::newRow("length 24 is whole") << entries(1) + entry(5, QByteArray(24, 'a')) << 2 << true;
    QTest::newRow("60 entries") << entries(60) << 60 << true;
    // What follows 60 whole entries is what a longer file left when a
    // shorter one was written over it: the file is whole.
    QTest::newRow("61 entries") << entries(61) << 60 << true;
    QTest::newRow("huge file") << entries(60) + QByteArray(1 << 20, '\0') << 60 << true;
}

void TestRecords::damagedFilesKeepTheWholeEntriesBefore()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    QFETCH(bool, readWhole);
    QVERIFY(writeAll(path, bytes));
    const RecordTables tables = LoadRecordTables(path);
    QCOMPARE(entriesKept(tables), kept);
    const RecordTables whole = decodeRecordTables(entries(60));
    const RecordTables defaults = defaultRecordTables();
    for (int b = 0; b < StoredEntries; ++b) {
        const TScoreRec &rec = tables[b / 10][b % 10];
        if (b < kept && rec.Name.size() != 24) // the "length 24" row's entry is not one of entries()
            QCOMPARE(rec, whole[b / 10][b % 10]);
        else if (b >= kept)
            QCOMPARE(rec, defaults[b / 10][b % 10]);
    }
    // Slots 11 and 12 never come from the file.
    for (int t = 0; t < TableCount; ++t) {
        QCOMPARE(tables[t][10], defaults[t][10]);
        QCOMPARE(tables[t][11], defaults[t][11]);
    }

    // The game goes on: the next save writes the kept entries plus the new
    // results, once the bytes it could not read are kept beside the file.
    const SaveStatus status = SaveStat({"A", 1}, {"B", 2}, 1, path);
    QVERIFY(status);
    const RecordTables after = LoadRecordTables(path);
    QCOMPARE(after[3][0], (TScoreRec{"A", 1}));
    QCOMPARE(after[3][1], (TScoreRec{"B", 2}));
    QCOMPARE(after[4], tables[4]); // a Lose table the match did not touch
    const QStringList copies = QDir(dir.path()).entryList({"stat.stt.damaged-*"}, QDir::Files);
    QCOMPARE(copies.size(), readWhole ? 0 : 1);
    if (!readWhole) {
        QCOMPARE(status.damagedCopy, dir.filePath(copies[0]));
        const auto removeCopy = qScopeGuard([&] { QFile::remove(status.damagedCopy); });
        // All the reader could use and a little more; never a copy of any size.
        QCOMPARE(readAll(status.damagedCopy), bytes.left(DamagedCopySize));
        QVERIFY(DamagedCopySize > MaxRecordsFileSize);
    } else {
        QVERIFY(status.damagedCopy.isEmpty());
    }
}

// The copy of a damaged file is named for its bytes. Where a file of other
// bytes has that name, it is left as it is: the copy goes to the player's
// store, and with no store the save says why it did not save.
void TestRecords::damagedCopyNeverTakesAnotherFilesName()
{
    QTemporaryDir here;
    const QString records = here.filePath("stat.stt"), store = here.filePath("state/kemlot");
    const QByteArray damaged = entries(2) + QByteArray(3, '\x7f');
    QVERIFY(writeAll(records, damaged));
    const QString taken =
        records + ".damaged-" +
        QCryptographicHash::hash(damaged.left(DamagedCopySize), QCryptographicHash::Sha1).toHex().left(16);
    QVERIFY(writeAll(taken, "somebody's own file"));

    const SaveStatus nowhere = SaveStat({"A", 1}, {"B", 2}, 1, records);
    QVERIFY(!nowhere);
    QCOMPARE(nowhere.reason, QStringLiteral("the file is damaged, and a copy of it could not be kept (%1)")
                                 .arg(qt_error_string(EEXIST)));
    QCOMPARE(readAll(records), damaged);

    QVERIFY(QDir().mkpath(store));
    QVERIFY(QFile::setPermissions(store,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const SaveOutcome kept = saveWithWaiting({{{"A", 1}, {"B", 2}, 1}}, records, store);
    QVERIFY2(kept.status, qPrintable(kept.status.reason));
    QCOMPARE(kept.status.damagedCopy, store + '/' + QFileInfo(taken).fileName());
    QCOMPARE(readAll(kept.status.damagedCopy), damaged);
    QCOMPARE(readAll(taken), QByteArray("somebody's own file"));
}

void TestRecords::randomBytesNeverLeaveTheTables()
{
    QRandomGenerator random(20261222);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(0, 8000), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        // Small lengths now and then, so names are really read.
        for (qsizetype i = 4; i + 4 <= bytes.size(); i += 4 * (1 + random.bounded(30)))
            qToLittleEndian<std::uint32_t>(random.bounded(26), bytes.data() + i);
        const RecordTables tables = decodeRecordTables(bytes);
        for (const RecordTable &table : tables)
            for (const TScoreRec &rec : table)
                QVERIFY(rec.Name.size() <= MaxNameLength);
        QCOMPARE(decodeRecordTables(encodeRecordTables(tables)), [&] {
            RecordTables stored = tables;
            for (int t = 0; t < TableCount; ++t)
                stored[t][10] = stored[t][11] = defaultRecordTables()[t][10];
            return stored;
        }());
    }
}

void TestRecords::characterUnitsIgnoreTheirUpperBits()
{
    QByteArray bytes = unit(std::uint32_t(42) ^ PointsMask) + unit(2);
    bytes += unit((std::uint32_t('h') ^ CharMask) ^ 0xABCD0000u);
    bytes += unit((std::uint32_t('i') ^ CharMask) | 0xFFFFFF00u);
    const RecordTables tables = decodeRecordTables(bytes);
    QCOMPARE(tables[0][0].Points, 42);
    QCOMPARE(tables[0][0].Name.size(), 2);
    QCOMPARE(tables[0][0].Name[0], 'h');
}

// The file marks none of its tables: their order is the order of the three
// speeds, Best then Lose. A file of today's shape, built here entry by entry,
// must come back table by table where the game looks for each; a change of
// the speeds that would read old files' Lose Hard as the Best of a new
// speed fails here.
void TestRecords::fileOfTodaysShapeIsReadTableByTable()
{
    const QByteArrayList inTheFile{"Best Hard", "Best medium", "Best easy",
                                   "Lose Hard", "Lose medium", "Lose easy"};
    QByteArray bytes;
    for (const QByteArray &table : inTheFile)
        for (int s = 1; s <= 10; ++s)
            bytes += entry(s, table.left(6) + QByteArray::number(s));
    const RecordTables tables = decodeRecordTables(bytes);
    const char *const levels[] = {"Hard", "medium", "easy"};
    for (int level = 1; level <= 3; ++level) {
        for (const bool lose : {false, true}) {
            const QByteArray name = QByteArray(lose ? "Lose " : "Best ") + levels[level - 1];
            const RecordTable &table = tables[std::size_t(recordTableNumber(level, lose) - 1)];
            QCOMPARE(table[0].Name, name.left(6) + "1");
            QCOMPARE(table[9].Name, name.left(6) + "10");
            QCOMPARE(QByteArray(speed(level).name), QByteArray(levels[level - 1]));
        }
    }
    QCOMPARE(encodeRecordTables(tables), bytes);
}

void TestRecords::saveThatCannotWriteLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "readonly"
                                    << "Permission denied";
    QTest::newRow("records name is a directory") << "directory"
                                                 << "Is a directory";
    QTest::newRow("parent path is a file") << "parent"
                                           << "Not a directory";
}

void TestRecords::saveThatCannotWriteLeavesTheOldFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QVERIFY(SaveStat({"Kept", 77}, {"Also", 66}, 1, path));
    const QByteArray before = readAll(path);
    QString target = path;
    if (fault == "readonly") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (fault == "directory") {
        target = dir.filePath("sub");
        QVERIFY(QDir(dir.path()).mkpath("sub/stat.stt"));
        target = dir.filePath("sub/stat.stt");
    } else {
        target = path + "/stat.stt";
    }
    const SaveStatus status = SaveStat({"Lost", 999}, {"Gone", 1}, 1, target);
    QVERIFY(!status);
    QCOMPARE(status.reason, reason);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(readAll(path), before);
    QVERIFY(QFileInfo(path).isFile());
    if (fault == "directory")
        QVERIFY(QFileInfo(target).isDir());
    // Nothing of the failed save is left behind: no temporary file.
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY(left.contains("stat.stt"));
    QCOMPARE(left.filter(QRegularExpression("^\\.?stat\\.stt\\.")), QStringList());
}

void TestRecords::writeErrorInTheMiddleLeavesTheOldFile()
{
    QVERIFY(SaveStat({"Kept", 77}, {"Also", 66}, 1, path));
    const QByteArray before = readAll(path);
    QVERIFY(before.size() > 1200);

    // The system refuses to let any file of this process grow past 1000
    // bytes, so the new file's write fails part way, as on a full disk.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveStatus saved = SaveStat({"Lost", 999}, {"Gone", 1}, 1, path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QCOMPARE(saved.reason, QStringLiteral("File too large"));
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
    // And the game goes on: the next save works.
    QVERIFY(SaveStat({"Next", 5}, {"One", 6}, 1, path));
    QCOMPARE(LoadRecordTables(path)[3][0], (TScoreRec{"Next", 5}));
}

void TestRecords::oddRecordsFilesAreReadAsDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
    QTest::newRow("link loop") << "loop";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("empty file") << "empty";
}

void TestRecords::oddRecordsFilesAreReadAsDefaults()
{
    QFETCH(QString, kind);
    if (kind == "directory")
        QVERIFY(QDir(dir.path()).mkdir("stat.stt"));
    else if (kind == "loop")
        QVERIFY(QFile::link(path, path));
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QVERIFY(writeAll(path, {}));

    // Reading neither blocks nor fails: the defaults stand.
    QCOMPARE(LoadRecordTables(path), defaultRecordTables());

    // Saving replaces only an ordinary file; anything else stays what it was.
    const SaveStatus saved = SaveStat({"A", 1}, {"B", 2}, 1, path);
    const QFileInfo after(path);
    if (kind == "empty") {
        QVERIFY(saved);
        QCOMPARE(LoadRecordTables(path)[3][0], (TScoreRec{"A", 1}));
    } else {
        QVERIFY(!saved);
        if (kind == "directory")
            QVERIFY(after.isDir());
        if (kind == "loop")
            QCOMPARE(after.symLinkTarget(), path);
        if (kind == "fifo")
            QVERIFY(!after.isFile() && after.exists());
        if (kind == "device")
            QCOMPARE(after.symLinkTarget(), QString("/dev/zero"));
    }
    QDir(path).removeRecursively();
    QFile::remove(path);
}

void TestRecords::linkIsFollowedToItsTarget()
{
    // The records kept elsewhere through a link: the link stays, the target
    // holds the new tables; a link to a file not made yet makes it.
    for (bool targetExists : {true, false}) {
        const QString target = dir.filePath(targetExists ? "kept.stt" : "new.stt");
        if (targetExists)
            QVERIFY(SaveStat({"First", 10}, {"Second", 20}, 2, target));
        QVERIFY(QFile::link(target, path));
        QVERIFY(SaveStat({"Third", 30}, {"Fourth", 40}, 2, path));
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        const RecordTables tables = LoadRecordTables(target);
        QCOMPARE(tables[1][0], (TScoreRec{"Fourth", 40}));
        QCOMPARE(tables[1][1], (TScoreRec{"Third", 30}));
        QCOMPARE(tables[1][2].Points, targetExists ? 20 : 0);
        QVERIFY(QFile::remove(path));
    }
}

// A shared high-score file: a folder nobody may add to, holding a file
// everyone may write. The save goes into the file itself, which keeps its
// inode, owner, mode and second name.
void TestRecords::sharedFileInAReadOnlyFolderIsWrittenInPlace()
{
    const QString shared = freshFolder("shared");
    const QString file = shared + "/stat.stt";
    QVERIFY(SaveStat({"Kept", 77}, {"Also", 66}, 1, file));
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(shared + "/other").constData()),
             0);
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0555) == 0);
    const QByteArray before = readAll(file);
    const FileId was = fileId(file);

    const Unprivileged run = saveUnprivileged(file, {"Newcomer", 500}, {"Second", 10});
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    if (!run.ran)
        QSKIP(qPrintable(run.why));
    QVERIFY2(run.status.saved, qPrintable(run.status.reason));

    RecordTables expected = decodeRecordTables(before);
    insertResults(expected, 1, {"Newcomer", 500}, {"Second", 10});
    QCOMPARE(readAll(file), encodeRecordTables(expected));
    const FileId now = fileId(file);
    QCOMPARE(now.inode, was.inode);
    QCOMPARE(now.device, was.device);
    QCOMPARE(now.owner, was.owner);
    QCOMPARE(now.mode, was.mode);
    QCOMPARE(now.links, nlink_t(2));
    QCOMPARE(readAll(shared + "/other"), readAll(file));
    QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden), (QStringList{"other", "stat.stt"}));
}

// The same file, and the write fails part way (the file may not grow past
// its old size): the old bytes go back, the file keeps its old length.
void TestRecords::inPlaceWriteThatFailsPutsTheOldBytesBack()
{
    const QString shared = freshFolder("shared");
    const QString file = shared + "/stat.stt";
    QVERIFY(SaveStat({"Kept", 77}, {"Also", 66}, 1, file));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0555) == 0);
    const QByteArray before = readAll(file);

    const QByteArray longName(24, 'x');
    const Unprivileged run =
        saveUnprivileged(file, {longName, 500}, {longName + "y", 400}, rlim_t(before.size()));
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    if (!run.ran)
        QSKIP(qPrintable(run.why));
    QVERIFY(!run.status.saved);
    QCOMPARE(run.status.reason, QStringLiteral("File too large"));
    QCOMPARE(readAll(file), before);
    QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{"stat.stt"});
}

void TestRecords::unprivilegedSaveThatCannotWriteSaysWhy_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("folder and file read-only") << true << 0444;
    QTest::newRow("no file yet, folder read-only") << false << 0;
}

void TestRecords::unprivilegedSaveThatCannotWriteSaysWhy()
{
    QFETCH(bool, fileThere);
    QFETCH(int, fileMode);
    const QString folder = freshFolder("locked");
    const QString file = folder + "/stat.stt";
    if (fileThere) {
        QVERIFY(SaveStat({"Kept", 77}, {"Also", 66}, 1, file));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    const QByteArray before = readAll(file);

    const Unprivileged run = saveUnprivileged(file, {"Lost", 999}, {"Gone", 1});
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (!run.ran)
        QSKIP(qPrintable(run.why));
    QVERIFY(!run.status.saved);
    QCOMPARE(run.status.reason, QStringLiteral("Permission denied"));
    QCOMPARE(QFileInfo::exists(file), fileThere);
    QCOMPARE(readAll(file), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), fileThere ? 1 : 0);
}

void TestRecords::laterSavesAreToldFromEverythingElse_data()
{
    // A killed save's records before it (old) and as it would have written
    // them (new), and the file another game's saves left since (current):
    // whether current could have come from old, and from new, by saves.
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<bool>("fromOld");
    QTest::addColumn<bool>("fromNew");

    const RecordTables defaults = defaultRecordTables();
    const Played earlier{"E1", 20, "E2", 21}, killed{"K1", 30, "K2", 31}, bens{"D1", 40, "D2", 41};
    const RecordTables old = played(defaults, {earlier});
    const RecordTables fresh = played(old, {killed});
    const auto row = [&](const char *name, const RecordTables &o, const RecordTables &n,
                         const RecordTables &c, bool fromOld, bool fromNew) {
        QTest::newRow(name) << bytesOf(o) << bytesOf(n) << bytesOf(c) << fromOld << fromNew;
    };

    row("nothing since the killed save, which went in", old, fresh, fresh, true, true);
    row("nothing since the killed save, which did not", old, fresh, old, true, false);
    row("the killed match in, then another game's", old, fresh, played(fresh, {bens}), true, true);
    row("the killed match not in, then another game's", old, fresh, played(old, {bens}), true, false);
    // Equal results standing already are not the killed match's.
    row("a rematch with the same scores, not in", old, played(old, {earlier}), played(old, {bens}), true,
        false);
    row("a rematch with the same scores, in", old, played(old, {earlier}), played(old, {earlier, bens}), true,
        true);
    const Played nil{"Z1", 0, "Z2", 0}; // both scores fell back to 0 at 333
    const RecordTables zeros = played(defaults, {nil});
    row("0/0 again after a match of 0/0, not in", zeros, played(zeros, {nil}), played(zeros, {bens}), true,
        false);
    row("0/0 again after a match of 0/0, in", zeros, played(zeros, {nil}), played(zeros, {nil, bens}), true,
        true);
    // The Best tables hold "Unknown 0" ten times already.
    const Played unnamed{DefaultName, 0, DefaultName, 0};
    row("Unknown 0 twice, which the Best table holds, not in", old, played(old, {unnamed}),
        played(old, {bens}), true, false);
    row("Unknown 0 twice, in", old, played(old, {unnamed}), played(old, {unnamed, bens}), true, true);
    // Lose Hard full of real results; the killed match's second result
    // falls out at once, and the owner's low results push the first out.
    const RecordTables full = played(defaults, {{"F1", 10, "F2", 11},
                                                {"F3", 12, "F4", 13},
                                                {"F5", 14, "F6", 15},
                                                {"F7", 16, "F8", 17},
                                                {"F9", 18, "Fa", 19}});
    const Played pushing{"K1", 5, "K2", 50}, low{"L1", 1, "L2", 2}, high{"H1", 900, "H2", 901};
    const RecordTables pushed = played(full, {pushing});
    row("one result pushed out at once, the other standing", full, pushed, played(pushed, {bens}), true,
        true);
    row("one result pushed out at once, not in", full, pushed, played(full, {bens}), true, false);
    row("both results pushed out by the owner's since", full, pushed,
        played(pushed, {low, low, low, low, low, high, high, high, high, high}), true, true);
    // Two equal results are two: one of them gone cannot be a later save's.
    const RecordTables twice = played(defaults, {{"X", 20, "X", 20}});
    row("two equal results, one of them gone", twice, played(twice, {killed}),
        played(defaults, {{"X", 20, "Y", 25}}), false, false);
    row("an equal result put in ahead of an older one", old, fresh,
        played(defaults, {{"D1", 20, "D2", 41}, earlier}), false, false);
    row("the killed match at another speed, not in", old, played(old, {{"K1", 30, "K2", 31, 2}}),
        played(old, {bens}), true, false);
    row("the file reset to the defaults", old, fresh, defaults, false, false);
    row("the file reset, then another game's", old, fresh, played(defaults, {bens}), false, false);
    RecordTables swapped = played(fresh, {bens});
    RecordTable &lose = swapped[std::size_t(recordTableNumber(1, true) - 1)];
    std::swap(lose[0], lose[1]);
    row("a table out of order", old, fresh, swapped, false, false);
    RecordTables renamed = fresh;
    renamed[std::size_t(recordTableNumber(1, true) - 1)][0].Name = "e1";
    row("a result's name edited", old, fresh, renamed, false, false);
}

// What a later game decides for a killed save's matches where another game
// has saved since rests on this: from the new bytes, nobody can know; from
// the old ones only, not in; from neither, told.
void TestRecords::laterSavesAreToldFromEverythingElse()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, current);
    QFETCH(bool, fromOld);
    QFETCH(bool, fromNew);
    const RecordTables now = decodeRecordTables(current);
    QCOMPARE(reachableBySaves(decodeRecordTables(old), now), fromOld);
    QCOMPARE(reachableBySaves(decodeRecordTables(written), now), fromNew);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
