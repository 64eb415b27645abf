// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The two ways a save writes the records file: a new file beside the old
// one put in its place once whole, or the old file rewritten in place.

#include "core/RecordsFile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

// The largest old file a rewrite in place can give back whole.
inline constexpr qsizetype MaxRestorableSize = 1 << 20;

// Removes the temporary files killed games left beside the records.
void removeLeftovers(const QString &target);

// How the atomic replace went: saved; failed with the new file already in
// place (nothing else may be tried); or not done, so that the file may
// still be written in place.
enum class Replace { Saved, FailedInPlace, NotDone };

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

} // namespace kemlot
