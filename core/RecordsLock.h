// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reaching the records file safely, and its locked transaction. The folder
// may be shared with people who do not trust each other: the path is
// walked as core/SafePath.h says, and where other users may write the
// folder a file with a second name is left alone. A save holds a lock on
// the very file the name stands for.

#include "core/FileIO.h"
#include "core/RecordsFile.h"
#include "core/SafePath.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

SaveStatus failed(int error);

// The records file open for reading, locked for sharing for at most
// waitMs; invalid where there is none to read, with refused saying why
// where it may not be read at all.
Descriptor openForReading(const QString &path, int waitMs, QString &refused);

// The records file, open and locked for a save: the lock is on the very
// file the path names (a rename by another game replaces the file, and a
// lock on the one it replaced would guard nothing).
struct LockedFile
{
    Reached at;
    Descriptor fd;
    struct stat st = {};
    bool created = false; // there was no file; this save made it
};

// Opens the file (makes it where missing) and locks it, waiting at most
// waitMs for another game; a file put in place of the one waited for is
// noticed, and the new one is locked instead.
SaveStatus lockForSave(const QString &path, LockedFile &file, int waitMs);

} // namespace kemlot
