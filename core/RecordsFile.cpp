// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFile.h"

#include "core/FileCalls.h"
#include "core/RecordsFormat.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

FileCalls systemFileCalls()
{
    return {::pwrite, ::fsync, ::ftruncate, ::rename};
}

FileCalls &fileCalls()
{
    static FileCalls calls = systemFileCalls();
    return calls;
}

namespace {

// The largest old file a rewrite in place can give back whole.
constexpr qsizetype MaxRestorableSize = 1 << 20;
// A temporary file of the records older than this is a killed game's: a
// live save holds the lock all the while its temporary file exists, and
// takes milliseconds.
constexpr qint64 LeftoverAgeSeconds = 10;

QString systemReason(int error)
{
    return qt_error_string(error);
}

SaveStatus failed(int error)
{
    return {false, systemReason(error ? error : EIO)};
}

// A file descriptor that is closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1)
        : fd(descriptor)
    {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    void reset(int descriptor = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = descriptor;
    }
    // Closes it now, with the result of the close.
    int close() { return ::close(std::exchange(fd, -1)); }

private:
    int fd;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// flock, waiting at most ms for it; errno EWOULDBLOCK when the wait ran out.
bool lockWithin(int fd, int operation, qint64 ms)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited.elapsed() >= ms)
            return false;
        ::usleep(2000);
    }
}

// Reads from the start of a file, at most limit bytes; false on an error.
bool readFrom(int fd, qsizetype limit, QByteArray &out)
{
    out.clear();
    char chunk[4096];
    while (out.size() < limit) {
        const ssize_t n = ::pread(
            fd, chunk, std::size_t(std::min<qsizetype>(sizeof chunk, limit - out.size())), off_t(out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(chunk, n);
    }
    return true;
}

// A whole run written from the file's start, on through short writes;
// written says how far it got.
bool writeFrom(int fd, QByteArrayView bytes, qsizetype *written = nullptr)
{
    qsizetype done = 0;
    const auto reached = qScopeGuard([&] {
        if (written)
            *written = done;
    });
    while (done < bytes.size()) {
        const ssize_t n =
            fileCalls().pwrite(fd, bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC; // the disk took nothing
            return false;
        }
        done += n;
    }
    return true;
}

bool syncFile(int fd)
{
    return fileCalls().fsync(fd) == 0;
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
    // A link that leads to the file: the file is replaced, not the link.
    return info.isSymLink() ? info.canonicalFilePath() : path;
}

// The records file, open and locked for a save: the lock is on the very
// file the path names (a rename by another game replaces the file, and a
// lock on the one it replaced would guard nothing).
struct LockedFile
{
    Descriptor fd;
    struct stat st = {};
    bool created = false; // there was no file; this save made it
};

SaveStatus lockForSave(const QByteArray &name, LockedFile &file)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        file.created = false;
        file.fd.reset(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
        if (!file.fd.valid() && errno == ENOENT) {
            file.fd.reset(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            // Another game made it meanwhile: again, within the wait (a
            // dangling link made meanwhile would answer so for ever).
            if (!file.fd.valid() && errno == EEXIST && waited.elapsed() < RecordsLockWaitMs)
                continue;
            file.created = file.fd.valid();
        }
        if (!file.fd.valid())
            return failed(errno);
        if (::fstat(file.fd.get(), &file.st) != 0)
            return failed(errno);
        if (!S_ISREG(file.st.st_mode))
            return {false, QStringLiteral("Not a regular file")};
        const qint64 left = RecordsLockWaitMs - waited.elapsed();
        if (!lockWithin(file.fd.get(), LOCK_EX, std::max<qint64>(left, 0))) {
            if (errno != EWOULDBLOCK)
                return failed(errno);
            return {false, QStringLiteral("The file is in use by another game"), true};
        }
        struct stat named;
        if (::stat(name.constData(), &named) == 0 && sameFile(named, file.st) && file.st.st_nlink > 0) {
            ::fstat(file.fd.get(), &file.st); // as it is now that nobody else writes it
            return {true, {}};
        }
        // Replaced or removed while we waited: the lock guards nothing; again.
        if (waited.elapsed() >= RecordsLockWaitMs)
            return {false, QStringLiteral("The file is in use by another game"), true};
    }
}

// Removes the temporary files killed games left beside the records: only
// names of the pattern saves use, only regular files, only old ones.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-LeftoverAgeSeconds);
    const QDir folder = info.absoluteDir();
    for (const QFileInfo &entry : folder.entryInfoList({info.fileName() + QStringLiteral(".??????")},
                                                       QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.isSymLink() && entry.isFile() && pattern.match(entry.fileName()).hasMatch() &&
            entry.lastModified().toUTC() < old)
            QFile::remove(entry.filePath());
    }
}

// How the atomic replace went: saved; failed with the new file already in
// place (nothing else may be tried); or not done, so that the file may
// still be written in place.
enum class Replace { Saved, FailedInPlace, NotDone };

struct ReplaceResult
{
    Replace outcome;
    int error = 0;
};

// Writes the new records into a new file beside the old, with the old
// file's owner, group and mode, syncs it and renames it over the old one.
ReplaceResult replaceAtomically(const QByteArray &name, const struct stat &old, const QByteArray &bytes)
{
    // A rename would part the file from its other names.
    if (old.st_nlink > 1)
        return {Replace::NotDone, EMLINK};
    QByteArray temporary = name + ".XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return {Replace::NotDone, errno};
    bool placed = false;
    const auto removeUnplaced = qScopeGuard([&] {
        if (!placed)
            ::unlink(temporary.constData());
    });

    const auto notDone = [] { return ReplaceResult{Replace::NotDone, errno}; };
    // The same owner and group as the old file: a group-shared file stays
    // shared. Where they cannot be kept, the file is written in place.
    const uid_t owner = old.st_uid == ::geteuid() ? uid_t(-1) : old.st_uid;
    const gid_t group = old.st_gid == ::getegid() ? gid_t(-1) : old.st_gid;
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd.get(), owner, group) != 0)
        return notDone();
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
        return notDone();
    if (!writeFrom(fd.get(), bytes) || !syncFile(fd.get()) || fd.close() != 0)
        return notDone();
    if (fileCalls().rename(temporary.constData(), name.constData()) != 0)
        return notDone();
    placed = true;

    // The rename itself reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
    const Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || !syncFile(dir.get()))
        return {Replace::FailedInPlace, errno};
    return {Replace::Saved};
}

// Rewrites the file through its own inode, so that it keeps its owner,
// mode and hard links. If writing, syncing or cutting it to its new length
// fails, the old bytes go back and the file gets its old length again.
SaveStatus writeInPlace(int fd, const QByteArray &old, const QByteArray &bytes)
{
    if (old.size() > MaxRestorableSize)
        return failed(EFBIG);
    qsizetype written = 0;
    bool cut = false;
    const auto shorten = [&] {
        cut = true;
        return fileCalls().ftruncate(fd, off_t(bytes.size())) == 0;
    };
    if (writeFrom(fd, bytes, &written) && syncFile(fd) && (bytes.size() >= old.size() || shorten()) &&
        syncFile(fd))
        return {true, {}};

    // What the new bytes covered goes back, all of it once the file was cut;
    // then the old length, where it changed.
    const int error = errno;
    const qsizetype covered = cut ? old.size() : std::min(written, old.size());
    bool restored = writeFrom(fd, QByteArrayView(old).first(covered));
    if (cut || written > old.size())
        restored = fileCalls().ftruncate(fd, off_t(old.size())) == 0 && restored;
    syncFile(fd); // the old bytes are what the file reads back either way
    SaveStatus status = failed(error);
    if (!restored)
        status.reason += QStringLiteral("; the old records could not be written back whole");
    return status;
}

} // namespace

QByteArray ReadRecordsFile(const QString &path)
{
    // Only a regular file is read: a pipe or a device of that name would
    // block the game or never end.
    if (!QFileInfo(path).isFile())
        return {};
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // A save that rewrites this file in place holds it meanwhile. One that
    // replaces it leaves this one whole. A save that holds the file for
    // longer than the wait is a stopped game: what is there is read.
    lockWithin(fd.get(), LOCK_SH, RecordsLockWaitMs);
    QByteArray bytes;
    // One byte more than the reader can use is enough to see that there is more.
    if (!readFrom(fd.get(), MaxRecordsFileSize + 1, bytes))
        return {};
    return bytes;
}

RecordTables LoadRecordTables(const QString &path)
{
    return decodeRecordTables(ReadRecordsFile(path));
}

SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel, const QString &path)
{
    QString reason;
    const QString target = savePath(path, reason);
    if (target.isEmpty())
        return {false, reason};
    const QByteArray name = QFile::encodeName(target);

    LockedFile file;
    if (SaveStatus locked = lockForSave(name, file); !locked)
        return locked;

    QByteArray old;
    if (!readFrom(file.fd.get(), MaxRestorableSize + 1, old))
        return failed(errno);
    RecordTables tables = decodeRecordTables(old.left(MaxRecordsFileSize + 1));
    insertResults(tables, speedLevel, rec1, rec2);
    const QByteArray bytes = encodeRecordTables(tables);

    removeLeftovers(target);
    SaveStatus status;
    const ReplaceResult replaced = replaceAtomically(name, file.st, bytes);
    if (replaced.outcome == Replace::Saved)
        status = {true, {}};
    else if (replaced.outcome == Replace::FailedInPlace)
        status = failed(replaced.error);
    else
        status = writeInPlace(file.fd.get(), old, bytes);

    // A save that made the file and then failed leaves no file behind.
    if (!status && file.created) {
        struct stat named;
        if (::stat(name.constData(), &named) == 0 && sameFile(named, file.st))
            ::unlink(name.constData());
    }
    return status;
}

} // namespace kemlot
