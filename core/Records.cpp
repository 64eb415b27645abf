#include "Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

RecordTables defaultRecordTables()
{
    RecordTables tables;
    for (int t = 1; t <= TableCount; ++t)
        tables[t - 1].fill(TScoreRec{QByteArray(DefaultName), defaultPoints(t)});
    return tables;
}

namespace {

// Reads 32-bit little-endian units from a byte run, never past its end.
class UnitReader
{
public:
    explicit UnitReader(QByteArrayView data)
        : bytes(data)
    {}

    bool atEnd() const { return pos >= bytes.size(); }
    qsizetype unitsLeft() const { return (bytes.size() - pos) / 4; }

    std::uint32_t next()
    {
        const auto unit = qFromLittleEndian<std::uint32_t>(bytes.data() + pos);
        pos += 4;
        return unit;
    }

private:
    QByteArrayView bytes;
    qsizetype pos = 0;
};

void appendUnit(QByteArray &out, std::uint32_t unit)
{
    char le[4];
    qToLittleEndian(unit, le);
    out.append(le, 4);
}

} // namespace

RecordTables decodeRecordTables(QByteArrayView bytes)
{
    RecordTables tables = defaultRecordTables();
    UnitReader in(bytes);
    for (int b = 0; b < StoredEntries && !in.atEnd(); ++b) {
        if (in.unitsLeft() < 2)
            break;
        const auto points = static_cast<std::int32_t>(in.next() ^ PointsMask);
        const auto length = static_cast<std::int32_t>(in.next());
        if (length < 0 || length > MaxNameLength || in.unitsLeft() < length)
            break;
        QByteArray name(length, Qt::Uninitialized);
        for (char &c : name)
            c = static_cast<char>((in.next() ^ CharMask) & 0xFFu);
        tables[b / StoredSlots][b % StoredSlots] = TScoreRec{name, points};
    }
    return tables;
}

QByteArray encodeRecordTables(const RecordTables &tables)
{
    QByteArray out;
    out.reserve(MaxRecordsFileSize);
    for (const RecordTable &table : tables) {
        for (int s = 0; s < StoredSlots; ++s) {
            const TScoreRec &rec = table[s];
            const QByteArray name = rec.Name.left(MaxNameLength);
            appendUnit(out, static_cast<std::uint32_t>(rec.Points) ^ PointsMask);
            appendUnit(out, static_cast<std::uint32_t>(name.size()));
            for (char c : name)
                appendUnit(out, std::uint32_t{static_cast<unsigned char>(c)} ^ CharMask);
        }
    }
    return out;
}

void insertResults(RecordTables &tables, int speedLevel, const TScoreRec &rec1, const TScoreRec &rec2)
{
    for (int table : {recordTableNumber(speedLevel, false), recordTableNumber(speedLevel, true)}) {
        tables[table - 1][10] = rec1;
        tables[table - 1][11] = rec2;
    }
    // A stable order, so that of two equal results the one already in the
    // table stays ahead, and player 1's new result stays ahead of player 2's.
    // The four tables without a new result sort their two default slots in
    // as well, as if they were results.
    for (int t = 1; t <= TableCount; ++t) {
        RecordTable &table = tables[t - 1];
        if (isLoseTable(t))
            std::stable_sort(table.begin(), table.end(),
                             [](const TScoreRec &a, const TScoreRec &b) { return a.Points < b.Points; });
        else
            std::stable_sort(table.begin(), table.end(),
                             [](const TScoreRec &a, const TScoreRec &b) { return a.Points > b.Points; });
    }
}

QString desktopDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kemlot");
}

bool enterDesktopDataFolder(QString *reason)
{
    const QString folder = desktopDataFolder();
    const QByteArray name = QFile::encodeName(folder);
    errno = 0;
    if (!QDir().mkpath(folder) || ::chdir(name.constData()) != 0) {
        if (reason)
            *reason = qt_error_string(errno ? errno : ENOENT);
        return false;
    }
    return true;
}

RecordTables LoadRecordTables(const QString &path)
{
    // Only a regular file is read: a pipe or a device of that name would
    // block the game or never end.
    if (!QFileInfo(path).isFile())
        return defaultRecordTables();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultRecordTables();
    // One byte more than the reader can use is enough to see that there is more.
    return decodeRecordTables(file.read(MaxRecordsFileSize + 1));
}

namespace {

QString systemReason(int error)
{
    return qt_error_string(error);
}

// Where a save goes, or empty (and why) when the records file must be left
// as it is. A file that exists but carries no write permission is kept, as
// it would be for anyone but root, who passes every access check; so the
// permission bits are looked at as well. A link is followed to its target,
// also one that does not exist yet; a link that leads to another dangling
// link or round in a loop is left alone.
QString savePath(const QString &path, QString &reason)
{
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists()) {
        const QFileInfo target(info.symLinkTarget());
        if (!target.isSymLink())
            return target.filePath();
        reason = systemReason(ELOOP);
        return {};
    }
    if (!info.exists()) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno != ENOENT) {
            reason = systemReason(errno); // not a directory, a loop, ...
            return {};
        }
        return path;
    }
    if (info.isDir()) {
        reason = systemReason(EISDIR);
        return {};
    }
    if (!info.isFile()) { // a pipe or a device
        reason = QStringLiteral("Not a regular file");
        return {};
    }
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!info.isWritable() || !(info.permissions() & anyWrite)) {
        reason = systemReason(EACCES);
        return {};
    }
    return path;
}

SaveStatus failed(int error)
{
    return {false, systemReason(error)};
}

// What the system said when a step on the file failed; Qt's own words
// where the step left no error number.
SaveStatus failed(int error, const QFileDevice &file)
{
    return error ? failed(error) : SaveStatus{false, file.errorString()};
}

bool readAt(int fd, char *data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::pread(fd, data + done, std::size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the file got shorter under us
            return false;
        }
        done += n;
    }
    return true;
}

bool writeAt(int fd, const char *data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, std::size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Rewrites an existing file through its own inode, so that it keeps its
// owner, mode and hard links. The old bytes that the new ones cover are
// kept first; if writing, syncing or cutting the file to its new length
// fails, they go back, and the file its old length.
SaveStatus writeInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    const auto close = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return failed(EINVAL);
    const qsizetype oldSize = qsizetype(st.st_size);
    QByteArray old(std::min(oldSize, bytes.size()), Qt::Uninitialized);
    if (!readAt(fd, old.data(), old.size()))
        return failed(errno);

    if (writeAt(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0 &&
        (bytes.size() >= oldSize || ::ftruncate(fd, off_t(bytes.size())) == 0) && ::fsync(fd) == 0)
        return {true, {}};

    const int error = errno;
    writeAt(fd, old.constData(), old.size());
    if (bytes.size() > oldSize)
        static_cast<void>(::ftruncate(fd, off_t(oldSize)));
    ::fsync(fd);
    return failed(error);
}

} // namespace

SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel, const QString &path)
{
    RecordTables tables = LoadRecordTables(path);
    insertResults(tables, speedLevel, rec1, rec2);
    QString reason;
    const QString target = savePath(path, reason);
    if (target.isEmpty())
        return {false, reason};

    const QByteArray bytes = encodeRecordTables(tables);
    QSaveFile file(target);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        // The folder takes no new file; the file itself may still be written.
        if (QFileInfo(target).isFile())
            return writeInPlace(target, bytes);
        return failed(error, file);
    }
    // A short write shows only in flush(): commit() would still put the cut
    // file in place of the old one.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int error = errno;
        return failed(error, file); // the unfinished new file is discarded, the old one stays
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        return failed(error, file);
    }
    return {true, {}};
}

} // namespace kemlot
