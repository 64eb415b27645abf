// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The ways a save writes beside and into the records file: a new file put
// in the old one's place once whole, or the old file rewritten in place;
// a copy of a damaged file kept before either; and the sweep of temporary
// files that killed games left.

#include "core/RecordsFormat.h"
#include "core/RecordsLock.h"

#include <QByteArray>
#include <QSet>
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

// Removes the temporary files killed games left beside the records: only
// names of the shape saves use and none of those spared (waiting results
// name them), only the player's own regular files, only old ones. Nothing
// else there is ever removed. The sweep looks at a bounded number of names.
void removeLeftovers(const LockedFile &file, const QSet<QByteArray> &spared);

// A new file beside the records, made to take their place: the old file's
// owner, group and mode. Invalid, with errno, where the folder takes none.
struct Temporary
{
    Descriptor fd;
    QByteArray name; // in the records' folder
};
Temporary makeReplacement(const LockedFile &file);

// How the replace went: saved; saved, but the folder's sync failed, so
// that the rename may not yet be on the disk; or not done, so that the
// file may still be written in place.
enum class Replace { Saved, SavedUnsure, NotDone };

struct ReplaceResult
{
    Replace outcome;
    int error = 0;
};

// Writes the new records into the temporary file, syncs it and renames it
// over the old one. Not done, the temporary file is still there.
ReplaceResult replaceWith(const LockedFile &file, Temporary &temporary, const QByteArray &bytes);

// Rewrites the file through its own inode, so that it keeps its owner,
// mode and hard links. If writing, syncing or cutting it to its new length
// fails, the old bytes go back and the file gets its old length again.
SaveStatus writeInPlace(int fd, const QByteArray &old, const QByteArray &bytes);

// Copies the start of a damaged file (its first bytes, a little more than
// the reader ever takes) beside it, named for its content
// ("stat.stt.damaged-5f3a9c01e2b4d678"), or, where the folder takes no new
// file, into the private folder given. A copy of the same bytes made
// before is not made again. The copy's absolute path; empty, with the
// reason, where it could be made nowhere.
QString keepDamagedCopy(const LockedFile &file, const QByteArray &old, int privateFolder,
                        const QString &privatePath, QString &reason);

} // namespace kemlot
