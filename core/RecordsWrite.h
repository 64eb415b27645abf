// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The ways a save writes beside and into the records file: a new file put
// in the old one's place once whole, or the old file rewritten in place;
// a copy of a damaged file kept before either; and the sweep of temporary
// files that killed games left.

#include "core/RecordsFile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

// The largest old file a rewrite in place can give back whole.
inline constexpr qsizetype MaxRestorableSize = 1 << 20;

// The name of a save's temporary file beside the records file: hidden, and
// marked as the game's, so that no player's own file ever looks like one.
QByteArray temporaryPattern(const QByteArray &name); // ends in XXXXXX, for mkostemp
bool isTemporaryName(const QByteArray &records, const QByteArray &fileName);

// Removes the temporary files killed games left beside the records: only
// names of the pattern saves use, only the player's own regular files,
// only old ones. Nothing else there is ever removed.
void removeLeftovers(const QByteArray &name);

// How the atomic replace went: saved; saved, but the folder's sync failed,
// so that the rename may not yet be on the disk; failed with the new file
// already in place (nothing else may be tried); or not done, so that the
// file may still be written in place.
enum class Replace { Saved, SavedUnsure, NotDone };

struct ReplaceResult
{
    Replace outcome;
    int error = 0;
};

// Writes the new records into a new file beside the old, with the old
// file's owner, group and mode, syncs it and renames it over the old one.
ReplaceResult replaceAtomically(const QByteArray &name, const struct stat &old, const QByteArray &bytes);

// Rewrites the file through its own inode, so that it keeps its owner,
// mode and hard links. If writing, syncing or cutting it to its new length
// fails, the old bytes go back and the file gets its old length again.
SaveStatus writeInPlace(int fd, const QByteArray &old, const QByteArray &bytes);

// Copies the whole file (fd, the records file name) to a new file beside it
// named for what it is ("stat.stt.damaged-20261225-101500"), or, where the
// folder takes no new file, into the player's private folder. The copy's
// path; empty, with the reason, where it could be made nowhere.
QString keepDamagedCopy(int fd, const QByteArray &name, const struct stat &st, const QString &privateFolder,
                        QString &reason);

} // namespace kemlot
