// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The records file's locked transaction: which file a save goes to, and
// that file open and locked, the lock on the very file the name stands for.

#include "core/FileIO.h"
#include "core/RecordsFile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

SaveStatus failed(int error);

// Where a save goes, or empty (and why) when the records file must be left
// as it is.
QString savePath(const QString &path, QString &reason);

// The records file, open and locked for a save: the lock is on the very
// file the path names (a rename by another game replaces the file, and a
// lock on the one it replaced would guard nothing).
struct LockedFile
{
    Descriptor fd;
    struct stat st = {};
    bool created = false; // there was no file; this save made it
};

// Opens the file (makes it where missing) and locks it, waiting at most
// the lock wait for another game.
SaveStatus lockForSave(const QByteArray &name, LockedFile &file);

} // namespace kemlot
