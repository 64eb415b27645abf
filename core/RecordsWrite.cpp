// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsWrite.h"

#include "core/FileCalls.h"
#include "core/FileIO.h"
#include "core/RecordsLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kemlot {

namespace {

// A temporary file of the records older than this is a killed game's: a
// live save holds the lock all the while its temporary file exists, and
// takes milliseconds.
constexpr qint64 LeftoverAgeSeconds = 10;

} // namespace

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

} // namespace kemlot
