// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsWrite.h"

#include "core/FileCalls.h"
#include "core/FileIO.h"
#include "core/RecordsLock.h"
#include "core/UserFolders.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kemlot {

namespace {

// A temporary file of the records older than this is a killed game's: a
// live save holds the lock all the while its temporary file exists, and
// takes milliseconds.
constexpr qint64 LeftoverAgeSeconds = 10;
constexpr char TemporaryMark[] = ".kemlot-save-";

QByteArray fileNameOf(const QByteArray &name)
{
    return name.mid(name.lastIndexOf('/') + 1);
}

bool isNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Copies a file from its start to another descriptor, whole.
bool copyWhole(int from, int to)
{
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = readAt(from, chunk, sizeof chunk, at);
        if (n <= 0)
            return n == 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, chunk + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            done += w;
        }
        at += n;
    }
}

// A new file in the folder, never one that is there: the copy's name with a
// number added where the plain one is taken.
Descriptor makeNew(const QByteArray &base, mode_t mode, QByteArray &made)
{
    for (int n = 1; n <= 100; ++n) {
        made = n == 1 ? base : base + '-' + QByteArray::number(n);
        Descriptor fd(::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return Descriptor();
}

} // namespace

QByteArray temporaryPattern(const QByteArray &name)
{
    return folderOf(name) + "/." + fileNameOf(name) + TemporaryMark + "XXXXXX";
}

bool isTemporaryName(const QByteArray &records, const QByteArray &fileName)
{
    const QByteArray start = '.' + fileNameOf(records) + TemporaryMark;
    if (!fileName.startsWith(start) || fileName.size() != start.size() + 6)
        return false;
    return std::all_of(fileName.begin() + start.size(), fileName.end(), isNameCharacter);
}

void removeLeftovers(const QByteArray &name)
{
    const Descriptor folder(::open(folderOf(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return;
    DIR *entries = ::fdopendir(::dup(folder.get()));
    if (!entries)
        return;
    const auto closeEntries = qScopeGuard([&] { ::closedir(entries); });
    const std::time_t old = std::time(nullptr) - LeftoverAgeSeconds;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray file(entry->d_name);
        if (!isTemporaryName(name, file))
            continue;
        struct stat st;
        if (::fstatat(folder.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_mtime < old)
            ::unlinkat(folder.get(), entry->d_name, 0);
    }
}

ReplaceResult replaceAtomically(const QByteArray &name, const struct stat &old, const QByteArray &bytes)
{
    // A rename would part the file from its other names.
    if (old.st_nlink > 1)
        return {Replace::NotDone, EMLINK};
    QByteArray temporary = temporaryPattern(name);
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
    if (!syncFolderOf(name))
        return {Replace::SavedUnsure, errno};
    return {Replace::Saved};
}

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
        return saved();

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

QString keepDamagedCopy(int fd, const QByteArray &name, const struct stat &st, const QString &privateFolder,
                        QString &reason)
{
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    const QByteArray copyName = fileNameOf(name) + ".damaged-" + stamp;
    // Beside the file, readable as the file was; else private to the player.
    const auto attempt = [&](const QByteArray &base, mode_t mode, QString &made) {
        QByteArray file;
        Descriptor copy = makeNew(base, mode, file);
        if (!copy.valid())
            return false;
        if (copyWhole(fd, copy.get()) && syncFile(copy.get()) && copy.close() == 0) {
            made = QFile::decodeName(file);
            return true;
        }
        const int error = errno;
        ::unlink(file.constData()); // the half copy just made
        errno = error;
        return false;
    };
    QString made;
    if (attempt(folderOf(name) + '/' + copyName, st.st_mode & 0666, made))
        return made;
    const int besideError = errno;
    if (makePrivateFolder(privateFolder) &&
        attempt(QFile::encodeName(privateFolder) + '/' + copyName, 0600, made))
        return made;
    reason = systemReason(besideError);
    return {};
}

} // namespace kemlot
