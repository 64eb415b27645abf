// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/FileIO.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>

namespace kemlot {

FileCalls systemFileCalls()
{
    return {::pwrite, ::fsync, ::ftruncate, ::renameat};
}

// One table for the whole process, filled on first use and handed out by reference, so a pointer
// changed here takes effect at the next writeFrom or syncFile.
FileCalls &fileCalls()
{
    static FileCalls calls = systemFileCalls();
    return calls;
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

// An inode number is unique only within its device, so both must agree.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A symbolic link now standing under the name is compared as itself, not as its target, so it does
// not pass for the file.
bool stillNamed(int folder, const QByteArray &name, const struct stat &st)
{
    struct stat named;
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, st);
}

// flock has no time limit of its own, so it is tried without blocking every 2 ms. The first try
// comes before the clock is looked at, so ms of 0 still makes one attempt.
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

bool readFrom(int fd, qsizetype limit, QByteArray &out)
{
    out.clear();
    char chunk[4096];
    while (out.size() < limit) {
        // The offset is what has been gathered so far, and the descriptor's own position stays
        // put. With a limit of 5000, full reads ask for 4096 bytes and then 904.
        const ssize_t n = ::pread(
            fd, chunk, std::size_t(std::min<qsizetype>(sizeof chunk, limit - out.size())), off_t(out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a success; after an error, out keeps what was read
        // before it.
        if (n <= 0)
            return n == 0;
        out.append(chunk, n);
    }
    return true;
}

bool syncFolder(int folder)
{
    // fsync refuses an O_PATH descriptor, the kind reachPath hands out, so the folder is opened
    // again for reading.
    const Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return readable.valid() && syncFile(readable.get());
}

namespace {

constexpr char NameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int ChanceLength = 6;

} // namespace

NewFile makeTemporaryAt(int folder, const QByteArray &prefix)
{
    NewFile made;
    for (int tries = 0; tries < 100; ++tries) {
        made.name = prefix;
        for (int i = 0; i < ChanceLength; ++i)
            made.name += NameCharacters[QRandomGenerator::system()->bounded(int(sizeof NameCharacters - 1))];
        made.fd.reset(::openat(folder, made.name.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        // Only a name already taken is worth another try. Other errors go back at once, with fd
        // invalid and errno telling why.
        if (made.valid() || errno != EEXIST)
            return made;
    }
    errno = EEXIST;
    return made;
}

bool isTemporaryName(const QByteArray &name, const QByteArray &prefix)
{
    if (!name.startsWith(prefix) || name.size() != prefix.size() + ChanceLength)
        return false;
    // strchr also finds the terminating zero of NameCharacters, so a zero byte has to be ruled out
    // first.
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return c != 0 && std::strchr(NameCharacters, c); });
}

QByteArrayList namesIn(int folder, int limit, bool goOn, bool *whole)
{
    // Where each folder's reading stopped, by the folder's identity.
    static QHash<QByteArray, long> stopped;
    QByteArrayList names;
    if (whole)
        *whole = false;
    // Opened afresh, so the reading position is not shared with the caller's descriptor. The
    // stream owns the new descriptor, and closedir closes both.
    DIR *entries = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries)
        return names;
    const auto closeEntries = qScopeGuard([&] { ::closedir(entries); });
    const QByteArray key = identityOf(::dirfd(entries));
    // Taking the position also forgets it: once the end is reached, the next call starts from the
    // beginning again.
    const long at = goOn ? stopped.take(key) : 0;
    if (at != 0)
        ::seekdir(entries, at);
    for (;;) {
        // Checked before the next entry is read, so a folder of exactly limit names is not
        // reported as whole: with limit 3 and three names, the end has not been seen yet.
        if (names.size() >= limit) {
            if (goOn)
                stopped.insert(key, ::telldir(entries));
            return names;
        }
        const dirent *entry = ::readdir(entries);
        if (!entry) {
            // Reaching the end proves the list complete only if this call also began at the start.
            if (whole)
                *whole = at == 0;
            return names;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
}

void removeLeftovers(int folder, const QByteArrayList &names, const QByteArray &prefix)
{
    const std::time_t old = std::time(nullptr) - 10;
    for (const QByteArray &name : names) {
        struct stat st;
        if (isTemporaryName(name, prefix) &&
            ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtime < old)
            ::unlinkat(folder, name.constData(), 0);
    }
}

// The order matters: the file is opened, then checked through its descriptor, then locked, and
// only then is its name compared. Before the lock is held, another process could still rename or
// remove it. The lock belongs to the open descriptor, so it lasts until fd is closed.
Opened openOwn(int folder, const QByteArray &name, Descriptor &fd)
{
    fd.reset(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (!fd.valid())
        return errno == ENOENT ? Opened::Gone : Opened::Foreign;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return Opened::Foreign;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return Opened::Held;
    if (!stillNamed(folder, name, st))
        return Opened::Gone; // another game took it and dealt with it meanwhile
    return Opened::Ours;
}

QByteArray identityOf(int fd)
{
    struct statx st = {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    // In nanoseconds: 12 s and 5 ns become 12000000005. The mask tells whether the field was
    // filled in at all; 0 stands for an unknown birth time.
    const qint64 born =
        (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec * 1000000000LL + st.stx_btime.tv_nsec : 0;
    return QByteArray::number(quint64(::makedev(st.stx_dev_major, st.stx_dev_minor))) + ':' +
           QByteArray::number(quint64(st.stx_ino)) + ':' + QByteArray::number(born);
}

bool writeFrom(int fd, QByteArrayView bytes, qsizetype *written)
{
    // done is another name for the caller's counter where one is given, so the count is right on
    // failure too. Nothing is cut off: a longer file keeps its old tail.
    qsizetype scratch = 0, &done = written ? *written : scratch;
    done = 0;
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

bool writeSynced(int fd, QByteArrayView bytes)
{
    return writeFrom(fd, bytes) && syncFile(fd);
}

namespace {

constexpr int MaxLinks = 40; // as the system itself allows

QString refusedLink(const QByteArray &link)
{
    return QStringLiteral("%1 is a link made by another user; the game follows only links of the "
                          "player's own")
        .arg(QFile::decodeName(link));
}

// Empty parts and "." go, so "/a//./b/" gives a and b. ".." stays, because what it means depends
// on the links followed before it.
QByteArrayList partsOf(const QByteArray &path)
{
    QByteArrayList parts;
    for (const QByteArray &part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    return parts;
}

// The root comes back as an empty string, so that adding '/' and a name gives "/x" and not "//x".
QByteArray currentFolder()
{
    QByteArray here(PATH_MAX, Qt::Uninitialized);
    if (!::getcwd(here.data(), std::size_t(here.size())))
        return QByteArrayLiteral(".");
    here.truncate(qsizetype(std::strlen(here.constData())));
    return here == "/" ? QByteArray() : here;
}

} // namespace

bool isPlayersOrRoots(const struct stat &st)
{
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

QString openReason(int error, const QByteArray &name)
{
    if (error == ELOOP)
        return QStringLiteral("%1 became a link while the game opened it").arg(QFile::decodeName(name));
    return systemReason(error);
}

// ahead is a stack with the next name at its end. A link's target is pushed in its place: for
// a/b/c where b links to x/y, the stack after b is c, y, x, and the walk goes on with x.
Reached reachPath(const QByteArray &path, bool makeFolders)
{
    Reached reached;
    QByteArray at; // the folder reached so far, absolute; "" is the root
    const auto startAt = [&](bool root) {
        reached.folder.reset(::open(root ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        at = root ? QByteArray() : currentFolder();
    };
    // An empty folder is what makes ok() false. The reason is worked out before the call, so
    // closing the folder cannot disturb the errno it was made from.
    const auto fail = [&](const QString &why) {
        reached.folder.reset();
        reached.refused = why;
        return std::move(reached);
    };
    startAt(path.startsWith('/'));
    QByteArrayList ahead = partsOf(path);
    std::reverse(ahead.begin(), ahead.end());
    int links = 0;
    while (reached.folder.valid() && !ahead.isEmpty()) {
        const QByteArray part = ahead.takeLast();
        const QByteArray here = at + '/' + part;
        const bool last = ahead.isEmpty();
        struct stat st;
        if (::fstatat(reached.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                reached.name = part; // a save makes it
                reached.path = here;
                return reached;
            }
            // Made in the folder held, so that no link put on the way is followed.
            if (errno != ENOENT || !makeFolders ||
                (::mkdirat(reached.folder.get(), part.constData(), 0700) != 0 && errno != EEXIST))
                return fail(systemReason(errno));
            // Put back to be looked at again, so a folder just made, or one another process made
            // first (EEXIST), passes the same checks as any other.
            ahead.append(part);
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!isPlayersOrRoots(st))
                return fail(refusedLink(here));
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t n = ::readlinkat(reached.folder.get(), part.constData(), target.data(),
                                           std::size_t(target.size()));
            // readlinkat cuts a long target short without an error, so a full buffer counts as too
            // long. The count covers the whole walk and ends links that lead in a circle.
            if (n <= 0 || n >= target.size() || ++links > MaxLinks)
                return fail(systemReason(n < 0                ? errno
                                         : n == 0             ? ENOENT
                                         : n >= target.size() ? ENAMETOOLONG
                                                              : ELOOP));
            target.truncate(n);
            // A relative target needs no restart: it is meant from the folder holding the link,
            // which is the one held now.
            if (target.startsWith('/'))
                startAt(true);
            QByteArrayList more = partsOf(target);
            std::reverse(more.begin(), more.end());
            ahead += more;
            if (ahead.isEmpty()) // a link to the root, or to "."
                return fail(systemReason(EISDIR));
            continue;
        }
        // The last name is not a link here, but may be anything else, a folder included.
        if (last) {
            reached.name = part;
            reached.path = here;
            return reached;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(systemReason(ENOTDIR));
        Descriptor next(
            ::openat(reached.folder.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened;
        // The name may have changed hands between fstatat and openat, so the opened folder must be
        // the very one looked at. A mismatch is reported as ELOOP, which openReason words as a
        // link.
        if (!next.valid() || ::fstat(next.get(), &opened) != 0 || !sameFile(opened, st))
            return fail(openReason(next.valid() ? ELOOP : errno, here));
        reached.folder = std::move(next);
        // For "..", the text loses its last name: "/a/b" becomes "/a", and "/a" becomes "". At the
        // root lastIndexOf gives -1, and max keeps it at "".
        at = part == ".." ? at.left(std::max<qsizetype>(at.lastIndexOf('/'), 0)) : here;
    }
    // With the folder still valid, the path held no names at all, as "/" or "." do.
    return fail(systemReason(reached.folder.valid() ? EISDIR : errno));
}

bool othersMayWrite(int folder)
{
    struct stat st;
    if (::fstat(folder, &st) != 0)
        return true; // what cannot be looked at is not the player's own
    // Mode 0755 passes and 0775 does not. The sticky bit makes no difference: a folder of root's
    // with mode 1777 counts as open to others.
    return !isPlayersOrRoots(st) || (st.st_mode & (S_IWGRP | S_IWOTH));
}

} // namespace kemlot
