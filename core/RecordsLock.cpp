// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsLock.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kemlot {

namespace {

QString shown(const QByteArray &name)
{
    return QFile::decodeName(name);
}

QString refusedHardLink(const QByteArray &name)
{
    return QStringLiteral("%1 has another name (a hard link) in a folder other users can write; "
                          "the game leaves it alone")
        .arg(shown(name));
}

// A file the program makes in a folder its group shares is the group's
// too, whatever the umask: another member's game may write it next.
void shareWithFolderGroup(int fd, int folderFd)
{
    struct stat folder, st;
    if (::fstat(folderFd, &folder) != 0 || !(folder.st_mode & S_IWGRP) || ::fstat(fd, &st) != 0)
        return;
    if (st.st_gid != folder.st_gid && ::fchown(fd, uid_t(-1), folder.st_gid) != 0)
        return; // not a member: the folder's group could not write it anyway
    ::fchmod(fd, (st.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

} // namespace

SaveStatus failed(int error)
{
    return notSaved(systemReason(error ? error : EIO));
}

Descriptor openForReading(const QString &path, int waitMs, QString &refused)
{
    refused.clear();
    const Reached records = reachPath(QFile::encodeName(path));
    if (!records.ok()) {
        refused = records.refused;
        return Descriptor();
    }
    const int folder = records.folder.get();
    const char *name = records.name.constData();
    // Only a regular file is read: a pipe or a device of that name would
    // block the game or never end.
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return Descriptor();
    Descriptor fd(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid()) {
        if (errno == ELOOP)
            refused = openReason(ELOOP, records.path);
        return Descriptor();
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Descriptor();
    if (st.st_nlink > 1 && othersMayWrite(folder)) {
        refused = refusedHardLink(records.path);
        return Descriptor();
    }
    // A save that rewrites this file in place holds it meanwhile. One that
    // replaces it leaves this one whole. A save that holds the file for
    // longer than the wait is a stopped game, or a lock of somebody's: what
    // is there is read.
    lockWithin(fd.get(), LOCK_SH, waitMs);
    return fd;
}

namespace {

// Opens the file the name stands for now (makes it where missing), only a
// regular file that may be written; again, where another game made it
// meanwhile.
enum class Opening { Opened, Again, Refused };
Opening openToSave(LockedFile &file, SaveStatus &refusal)
{
    const int folder = file.at.folder.get();
    const char *name = file.at.name.constData();
    const auto refuse = [&](SaveStatus why) {
        refusal = std::move(why);
        return Opening::Refused;
    };
    file.created = false;
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0) {
        // Nothing but a regular file is opened: a device may act on an open.
        if (S_ISDIR(named.st_mode))
            return refuse(failed(EISDIR));
        if (S_ISLNK(named.st_mode))
            return refuse(notSaved(openReason(ELOOP, file.at.path)));
        if (!S_ISREG(named.st_mode))
            return refuse(notSaved(QStringLiteral("Not a regular file")));
    } else if (errno != ENOENT) {
        return refuse(failed(errno));
    }
    file.fd.reset(::openat(folder, name, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!file.fd.valid() && errno == ENOENT) {
        file.fd.reset(::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!file.fd.valid() && errno == EEXIST)
            return Opening::Again;
        file.created = file.fd.valid();
        if (file.created)
            shareWithFolderGroup(file.fd.get(), folder);
    }
    if (!file.fd.valid())
        return refuse(notSaved(openReason(errno, file.at.path)));
    if (::fstat(file.fd.get(), &file.st) != 0)
        return refuse(failed(errno));
    if (!S_ISREG(file.st.st_mode))
        return refuse(notSaved(QStringLiteral("Not a regular file")));
    // Root passes every permission check; the file's own bits still say
    // whether its owner wants it written.
    if (!(file.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return refuse(failed(EACCES));
    if (file.st.st_nlink > 1 && othersMayWrite(folder))
        return refuse(notSaved(refusedHardLink(file.at.path)));
    return Opening::Opened;
}

bool stillNamed(const LockedFile &file)
{
    struct stat named;
    return ::fstatat(file.at.folder.get(), file.at.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(named, file.st);
}

} // namespace

SaveStatus lockForSave(const QString &path, LockedFile &file, int waitMs)
{
    file.at = reachPath(QFile::encodeName(path));
    if (!file.at.ok())
        return notSaved(file.at.refused);
    SaveStatus inUse = notSaved(QStringLiteral("Another program holds a lock on the file"));
    inUse.inUse = true;

    QElapsedTimer waited;
    waited.start();
    for (;; ::usleep(2000)) {
        SaveStatus refusal;
        const Opening opened = openToSave(file, refusal);
        if (opened == Opening::Refused)
            return refusal;
        // The lock, waited for a little at a time. Another game may put a
        // new file in this one's place, or remove it, meanwhile, also just
        // before this one gets the lock: the lock then guards nothing, and
        // the file the name stands for now is the one.
        while (opened == Opening::Opened) {
            const qint64 left = waitMs - waited.elapsed();
            const bool locked = lockWithin(file.fd.get(), LOCK_EX, std::clamp<qint64>(left, 0, 20));
            if (!locked && errno != EWOULDBLOCK)
                return failed(errno);
            if (!stillNamed(file) || ::fstat(file.fd.get(), &file.st) != 0 || file.st.st_nlink == 0)
                break;
            if (locked)
                return saved();
            if (left <= 0)
                return inUse;
        }
        if (waited.elapsed() >= waitMs)
            return inUse;
    }
}

} // namespace kemlot
