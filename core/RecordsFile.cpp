// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFile.h"

#include "core/FileIO.h"
#include "core/RecordsFormat.h"
#include "core/RecordsLock.h"
#include "core/RecordsWrite.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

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
