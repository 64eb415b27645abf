// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFile.h"

#include "core/FileIO.h"
#include "core/RecordsFormat.h"
#include "core/RecordsLock.h"
#include "core/RecordsWrite.h"
#include "core/UserFolders.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

RecordsRead ReadRecords(const QString &path, int waitMs)
{
    RecordsRead read;
    const Descriptor fd = openForReading(path, waitMs, read.refused);
    // One byte more than the reader can use is enough to see that there is more.
    if (fd.valid() && !readFrom(fd.get(), MaxRecordsFileSize + 1, read.bytes))
        read.bytes.clear();
    return read;
}

QByteArray ReadRecordsFile(const QString &path)
{
    return ReadRecords(path).bytes;
}

RecordTables LoadRecordTables(const QString &path)
{
    return decodeRecordTables(ReadRecordsFile(path));
}

SaveStatus SaveResults(const QList<MatchResults> &results, const QString &path, int waitMs)
{
    LockedFile file;
    if (SaveStatus locked = lockForSave(path, file, waitMs); !locked)
        return locked;

    SaveStatus status;
    QByteArray old;
    if (!readFrom(file.fd.get(), MaxRestorableSize + 1, old))
        return failed(errno);
    qsizetype used = 0;
    RecordTables tables = decodeRecordTables(old.left(MaxRecordsFileSize + 1), &used);
    // What the reader could not use would be gone with the rewrite: the
    // old bytes are kept first, all of them.
    if (file.st.st_size > used) {
        QString reason;
        status.damagedCopy = keepDamagedCopy(file.fd.get(), file.name, file.st, privateStateFolder(), reason);
        if (status.damagedCopy.isEmpty())
            return notSaved(
                QStringLiteral("the file is damaged, and a copy of it could not be kept (%1)").arg(reason));
    }
    for (const MatchResults &match : results)
        insertResults(tables, match.speedLevel, match.rec1, match.rec2);
    const QByteArray bytes = encodeRecordTables(tables);

    removeLeftovers(file.name);
    const ReplaceResult replaced = replaceAtomically(file.name, file.st, bytes);
    if (replaced.outcome == Replace::Saved) {
        status.saved = true;
    } else if (replaced.outcome == Replace::SavedUnsure) {
        status.saved = true;
        status.unsure = systemReason(replaced.error ? replaced.error : EIO);
    } else {
        const SaveStatus inPlace = writeInPlace(file.fd.get(), old, bytes);
        status.saved = inPlace.saved;
        status.reason = inPlace.reason;
    }

    // A save that made the file and then failed leaves no file behind.
    if (!status && file.created) {
        struct stat named;
        if (::lstat(file.name.constData(), &named) == 0 && sameFile(named, file.st))
            ::unlink(file.name.constData());
    }
    return status;
}

SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel, const QString &path)
{
    return SaveResults({MatchResults{rec1, rec2, speedLevel}}, path);
}

} // namespace kemlot
