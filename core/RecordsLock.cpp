// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kemlot {

SaveStatus failed(int error)
{
    return {false, systemReason(error ? error : EIO)};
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

} // namespace kemlot
