// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reaching the records file safely, and its locked transaction. The folder
// may be shared with people who do not trust each other: a path is walked
// one name at a time, and a symbolic link anywhere on it is followed only
// where the player or root made it; every folder on the way is held open,
// so that a link put in the place of one meanwhile is refused; and where
// other users may write the folder a file with a second name is left
// alone. A save holds a lock on the very file the name stands for.

#include "core/FileIO.h"
#include "core/RecordsFile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

SaveStatus failed(int error);

// The end of a path: the folder its last name is in, held open (O_PATH),
// and that name, which need not exist yet; or why it may not be used.
struct Reached
{
    Descriptor folder;
    QByteArray name;
    QByteArray path; // the whole path, absolute, links followed: for the players
    QString refused;

    bool ok() const { return folder.valid(); }
};
Reached reachPath(const QByteArray &path);

// Whether users other than the player (and root) may write a folder: it is
// theirs, or open to a group or to all.
bool othersMayWrite(int folder);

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
