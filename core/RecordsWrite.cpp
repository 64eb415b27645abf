// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsWrite.h"

#include "core/FileCalls.h"
#include "core/FileIO.h"
#include "core/RecordsFormat.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kemlot {

namespace {

// A copy of the bytes as a new file in the folder, never over one that is
// there, unless that one holds the same bytes; its name in made.
bool keepCopy(int folder, const QByteArray &base, const QByteArray &bytes, mode_t mode, QByteArray &made)
{
    for (int n = 1; n <= 100; ++n) {
        made = n == 1 ? base : base + '-' + QByteArray::number(n);
        Descriptor fd(
            ::openat(folder, made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!fd.valid() && errno == EEXIST) {
            // The same bytes in a file of the player's own: a copy made before.
            QByteArray there;
            if (openOwn(folder, made, fd) == Opened::Ours && readFrom(fd.get(), bytes.size() + 1, there) &&
                there == bytes)
                return true;
            continue;
        }
        if (!fd.valid())
            return false;
        if (writeFrom(fd.get(), bytes) && syncFile(fd.get()) && fd.close() == 0)
            return true;
        const int error = errno;
        ::unlinkat(folder, made.constData(), 0); // the half copy just made
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace

QByteArray temporaryPrefix(const QByteArray &records)
{
    return '.' + records + ".kemlot-save-";
}

Temporary makeReplacement(const LockedFile &file)
{
    Temporary temporary;
    // A rename would part the file from its other names.
    if (file.st.st_nlink > 1) {
        errno = EMLINK;
        return temporary;
    }
    const int folder = file.at.folder.get();
    temporary.fd = makeTemporaryAt(folder, temporaryPrefix(file.at.name), temporary.name);
    if (!temporary.fd.valid())
        return temporary;
    // The same owner and group as the old file: a group-shared file stays
    // shared. Where they cannot be kept, the file is written in place.
    const struct stat &old = file.st;
    const uid_t owner = old.st_uid == ::geteuid() ? uid_t(-1) : old.st_uid;
    const gid_t group = old.st_gid == ::getegid() ? gid_t(-1) : old.st_gid;
    if (((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(temporary.fd.get(), owner, group) != 0) ||
        ::fchmod(temporary.fd.get(), old.st_mode & 07777) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.name.constData(), 0);
        temporary.fd.reset();
        errno = error;
    }
    return temporary;
}

bool writeReplacement(Temporary &temporary, const QByteArray &bytes)
{
    return writeFrom(temporary.fd.get(), bytes) && syncFile(temporary.fd.get());
}

ReplaceResult putInPlace(const LockedFile &file, Temporary &temporary)
{
    const int folder = file.at.folder.get();
    if (temporary.fd.close() != 0 ||
        fileCalls().renameat(folder, temporary.name.constData(), folder, file.at.name.constData()) != 0)
        return {Replace::NotDone, errno};
    // The rename itself reaches the disk with the folder.
    if (!syncFolder(folder))
        return {Replace::SavedUnsure, errno};
    return {Replace::Saved};
}

SaveStatus writeInPlace(int fd, const QByteArray &old, const QByteArray &bytes, bool &restored)
{
    restored = true;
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
        return saved();

    // What the new bytes covered goes back, all of it once the file was cut;
    // then the old length, where it changed.
    const int error = errno;
    const qsizetype covered = cut ? old.size() : std::min(written, old.size());
    bool back = writeFrom(fd, QByteArrayView(old).first(covered));
    if (cut || written > old.size())
        back = fileCalls().ftruncate(fd, off_t(old.size())) == 0 && back;
    restored = syncFile(fd) && back; // the old bytes are what the file reads back either way
    SaveStatus status = failed(error);
    if (!back)
        status.reason += QStringLiteral("; the old records could not be written back whole");
    return status;
}

QString keepDamagedCopy(const LockedFile &file, const QByteArray &old, int privateFolder,
                        const QString &privatePath, QString &reason)
{
    const QByteArray bytes = old.left(DamagedCopySize);
    const QByteArray base = file.at.name + ".damaged-" +
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
    QByteArray made;
    // Beside the file, readable as the file was; else private to the player.
    if (keepCopy(file.at.folder.get(), base, bytes, file.st.st_mode & 0666, made))
        return QFile::decodeName(file.at.path.left(file.at.path.lastIndexOf('/') + 1) + made);
    reason = systemReason(errno);
    if (privateFolder >= 0 && keepCopy(privateFolder, base, bytes, 0600, made))
        return privatePath + QLatin1Char('/') + QFile::decodeName(made);
    return {};
}

} // namespace kemlot
