// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The two ways a save commits new records (core/Journal.h): a new file put
// in the old one's place once whole, or the old file rewritten in place;
// and the copy of a damaged file kept before either.

#include "core/RecordsFormat.h"
#include "core/RecordsLock.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

// The largest old file a rewrite in place can give back whole.
inline constexpr qsizetype MaxRestorableSize = 1 << 20;
// A damaged file's copy: what the reader could take, and a little more to
// show what followed.
inline constexpr qsizetype DamagedCopySize = MaxRecordsFileSize + 4096;

// The start of a save's temporary files' names beside the records file:
// hidden, and marked as the game's, so that no player's own file ever
// looks like one. Six letters or digits follow.
QByteArray temporaryPrefix(const QByteArray &records);

// A new file beside the records, made to take their place: the old file's
// owner, group and mode. Invalid, with errno, where the folder takes none.
struct Temporary
{
    Descriptor fd;
    QByteArray name; // in the records' folder
};
Temporary makeReplacement(const LockedFile &file);

// Writes the new records into the (empty) temporary file and syncs it;
// false, with errno, where that fails.
bool writeReplacement(Temporary &temporary, const QByteArray &bytes);

// How putting it in the records' place went: done; done, but the folder's
// sync failed, so that the rename may not yet be on the disk; or not done.
enum class Replace { Saved, SavedUnsure, NotDone };
struct ReplaceResult
{
    Replace outcome;
    int error = 0;
};
ReplaceResult putInPlace(const LockedFile &file, Temporary &temporary);

// Rewrites the file through its own inode, so that it keeps its owner,
// mode and hard links. If writing, syncing or cutting it to its new length
// fails, the old bytes go back and the file gets its old length again;
// restored says whether they reached the disk.
SaveStatus writeInPlace(int fd, const QByteArray &old, const QByteArray &bytes, bool &restored);

// Copies the start of a damaged file (its first bytes, a little more than
// the reader ever takes) beside it, named for its content
// ("stat.stt.damaged-5f3a9c01e2b4d678"), or, where the folder takes no new
// file, into the private folder given. A copy of the same bytes made
// before is not made again. The copy's absolute path; empty, with the
// reason, where it could be made nowhere.
QString keepDamagedCopy(const LockedFile &file, const QByteArray &old, int privateFolder,
                        const QString &privatePath, QString &reason);

} // namespace kemlot
