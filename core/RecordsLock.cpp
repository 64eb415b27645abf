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

QString refusedHardLink(const QByteArray &name)
{
    return QStringLiteral("%1 has another name (a hard link) in a folder other users can write; "
                          "the game leaves it alone")
        .arg(QFile::decodeName(name));
}

// The file the name stands for, opened as it is now: no link followed, no
// wait on a pipe, only a regular file, and not a second name in a folder
// others can write. Where it may not be used, refused says why.
Descriptor openRegular(const Reached &at, int flags, struct stat &st, QString &refused)
{
    Descriptor fd(
        ::openat(at.folder.get(), at.name.constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666));
    if (!fd.valid())
        refused = errno == ENOENT ? QString() : openReason(errno, at.path);
    else if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        refused = QStringLiteral("Not a regular file");
    else if (st.st_nlink > 1 && othersMayWrite(at.folder.get()))
        refused = refusedHardLink(at.path);
    else
        return fd;
    return Descriptor();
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
    struct stat st;
    // Nothing but a regular file is read, or even opened: a device may act
    // on an open. Any other file of that name reads as no file, unrefused.
    if (!records.ok())
        refused = records.refused;
    else if (::fstatat(records.folder.get(), records.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(st.st_mode))
        if (Descriptor fd = openRegular(records, O_RDONLY, st, refused); fd.valid()) {
            // A save that rewrites this file in place holds it meanwhile.
            // One that replaces it leaves this one whole. A save that holds
            // the file for longer than the wait is a stopped game, or a lock
            // of somebody's: what is there is read.
            lockWithin(fd.get(), LOCK_SH, waitMs);
            return fd;
        }
    return Descriptor();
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
    file.created = false;
    struct stat named;
    const bool there = ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && errno != ENOENT) {
        refusal = failed(errno);
        return Opening::Refused;
    }
    // Nothing but a regular file is opened: a device may act on an open.
    if (there && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode) && !S_ISLNK(named.st_mode)) {
        refusal = notSaved(QStringLiteral("Not a regular file"));
        return Opening::Refused;
    }
    QString refused;
    file.fd = openRegular(file.at, O_RDWR, file.st, refused);
    if (!file.fd.valid() && refused.isEmpty()) { // none there: made
        file.fd.reset(::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!file.fd.valid() && errno == EEXIST)
            return Opening::Again; // another game made it meanwhile
        file.created = file.fd.valid() && ::fstat(file.fd.get(), &file.st) == 0;
        if (file.created)
            shareWithFolderGroup(file.fd.get(), folder);
        else
            refused = openReason(errno, file.at.path);
    }
    // Root passes every permission check; the file's own bits still say
    // whether its owner wants it written.
    if (file.fd.valid() && !(file.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        refused = systemReason(EACCES);
    refusal = notSaved(refused);
    return refused.isEmpty() ? Opening::Opened : Opening::Refused;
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
            if (!stillNamed(file.at.folder.get(), file.at.name, file.st) ||
                ::fstat(file.fd.get(), &file.st) != 0 || file.st.st_nlink == 0)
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
