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

constexpr int MaxLinks = 8;

QString shown(const QByteArray &name)
{
    return QFile::decodeName(name);
}

QString refusedLink(const QByteArray &link)
{
    return QStringLiteral("%1 is a link made by another user; the game follows only links of the "
                          "player's own")
        .arg(shown(link));
}

QString refusedHardLink(const QByteArray &name)
{
    return QStringLiteral("%1 has another name (a hard link) in a folder other users can write; "
                          "the game leaves it alone")
        .arg(shown(name));
}

// What an open with O_NOFOLLOW said, in the player's words where it met a link.
QString openReason(int error, const QByteArray &name)
{
    if (error == ELOOP)
        return QStringLiteral("%1 became a link while the game opened it").arg(shown(name));
    return systemReason(error);
}

// A file the program makes in a folder its group shares is the group's
// too, whatever the umask: another member's game may write it next.
void shareWithFolderGroup(int fd, const QByteArray &name)
{
    struct stat folder, st;
    if (::stat(folderOf(name).constData(), &folder) != 0 || !(folder.st_mode & S_IWGRP) ||
        ::fstat(fd, &st) != 0)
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

RecordsName resolveRecordsName(const QString &path)
{
    QByteArray name = QFile::encodeName(path);
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat st;
        if (::lstat(name.constData(), &st) != 0) {
            if (errno == ENOENT)
                return {name, {}}; // a save makes it
            return {{}, systemReason(errno)};
        }
        if (!S_ISLNK(st.st_mode))
            return {name, {}};
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return {{}, refusedLink(name)};
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), std::size_t(target.size()));
        if (n < 0)
            return {{}, systemReason(errno)};
        if (n >= target.size())
            return {{}, systemReason(ENAMETOOLONG)};
        target.truncate(n);
        name = target.startsWith('/') ? target : folderOf(name) + '/' + target;
    }
    return {{}, systemReason(ELOOP)};
}

bool othersMayWriteFolderOf(const QByteArray &name)
{
    struct stat folder;
    if (::stat(folderOf(name).constData(), &folder) != 0)
        return true; // what cannot be looked at is not the player's own
    const bool othersOwn = folder.st_uid != ::geteuid() && folder.st_uid != 0;
    return othersOwn || (folder.st_mode & (S_IWGRP | S_IWOTH));
}

Descriptor openForReading(const QString &path, int waitMs, QString &refused)
{
    refused.clear();
    const RecordsName records = resolveRecordsName(path);
    if (!records.refused.isEmpty()) {
        refused = records.refused;
        return Descriptor();
    }
    // Only a regular file is read: a pipe or a device of that name would
    // block the game or never end.
    struct stat st;
    if (::lstat(records.name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Descriptor();
    Descriptor fd(::open(records.name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid()) {
        if (errno == ELOOP)
            refused = openReason(ELOOP, records.name);
        return Descriptor();
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Descriptor();
    if (st.st_nlink > 1 && othersMayWriteFolderOf(records.name)) {
        refused = refusedHardLink(records.name);
        return Descriptor();
    }
    // A save that rewrites this file in place holds it meanwhile. One that
    // replaces it leaves this one whole. A save that holds the file for
    // longer than the wait is a stopped game, or a lock of somebody's: what
    // is there is read.
    lockWithin(fd.get(), LOCK_SH, waitMs);
    return fd;
}

SaveStatus lockForSave(const QString &path, LockedFile &file, int waitMs)
{
    const RecordsName records = resolveRecordsName(path);
    if (!records.refused.isEmpty())
        return notSaved(records.refused);
    file.name = records.name;
    const char *name = file.name.constData();
    SaveStatus inUse = notSaved(QStringLiteral("The file is in use by another game"));
    inUse.inUse = true;

    QElapsedTimer waited;
    waited.start();
    for (;;) {
        file.created = false;
        struct stat named;
        if (::lstat(name, &named) == 0) {
            // Nothing but a regular file is opened: a device may act on an open.
            if (S_ISDIR(named.st_mode))
                return failed(EISDIR);
            if (S_ISLNK(named.st_mode))
                return notSaved(openReason(ELOOP, file.name));
            if (!S_ISREG(named.st_mode))
                return notSaved(QStringLiteral("Not a regular file"));
        } else if (errno != ENOENT) {
            return failed(errno);
        }
        file.fd.reset(::open(name, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        if (!file.fd.valid() && errno == ENOENT) {
            file.fd.reset(::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
            // Another game made it meanwhile: again, within the wait.
            if (!file.fd.valid() && errno == EEXIST && waited.elapsed() < waitMs)
                continue;
            file.created = file.fd.valid();
            if (file.created)
                shareWithFolderGroup(file.fd.get(), file.name);
        }
        if (!file.fd.valid())
            return notSaved(openReason(errno, file.name));
        if (::fstat(file.fd.get(), &file.st) != 0)
            return failed(errno);
        if (!S_ISREG(file.st.st_mode))
            return notSaved(QStringLiteral("Not a regular file"));
        // Root passes every permission check; the file's own bits still say
        // whether its owner wants it written.
        if (!(file.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
            return failed(EACCES);
        if (file.st.st_nlink > 1 && othersMayWriteFolderOf(file.name))
            return notSaved(refusedHardLink(file.name));

        // The lock, and meanwhile an eye on the name: a file put in the
        // place of this one is the one to lock.
        bool replaced = false;
        while (::flock(file.fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return failed(errno);
            if (waited.elapsed() >= waitMs)
                return inUse;
            if (::lstat(name, &named) != 0 || !sameFile(named, file.st)) {
                replaced = true;
                break;
            }
            ::usleep(2000);
        }
        if (!replaced && ::lstat(name, &named) == 0 && sameFile(named, file.st)) {
            ::fstat(file.fd.get(), &file.st); // as it is now that nobody else writes it
            if (file.st.st_nlink > 0)
                return saved();
        }
        // Replaced or removed while we waited: the lock guards nothing; again.
        if (waited.elapsed() >= waitMs)
            return inUse;
    }
}

} // namespace kemlot
