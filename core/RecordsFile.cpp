#include "core/RecordsFile.h"

#include "core/RecordsFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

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

// pread or pwrite of a whole run at an offset from the file's start, on
// through short transfers and interruptions.
template <class Transfer, class Bytes> bool transferAt(Transfer transfer, int fd, Bytes *data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = transfer(fd, data + done, std::size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the file got shorter under us, or the disk took nothing
            return false;
        }
        done += n;
    }
    return true;
}

bool readAt(int fd, char *data, qsizetype size)
{
    return transferAt(::pread, fd, data, size);
}

bool writeAt(int fd, const char *data, qsizetype size)
{
    return transferAt(::pwrite, fd, data, size);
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
