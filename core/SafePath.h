// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A path walked safely among users who do not trust each other: one name at
// a time, a symbolic link anywhere on it followed only where the player or
// root made it, every folder on the way held open, so that a link put in
// the place of one meanwhile is refused.

#include "core/FileIO.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace kemlot {

// The end of a path: the folder its last name is in, held open (O_PATH),
// and that name, which need not exist yet; or why it may not be used.
// With makeFolders, the folders on the way that are missing are made,
// private to the player, each in the folder held before it.
struct Reached
{
    Descriptor folder;
    QByteArray name;
    QByteArray path; // the whole path, absolute, links followed: for the players
    QString refused;

    bool ok() const { return folder.valid(); }
};
Reached reachPath(const QByteArray &path, bool makeFolders = false);

// Whether users other than the player (and root) may write a folder: it is
// theirs, or open to a group or to all.
bool othersMayWrite(int folder);

bool isPlayersOrRoots(const struct stat &st);

// What an open with O_NOFOLLOW said, in the player's words where it met a link.
QString openReason(int error, const QByteArray &name);

} // namespace kemlot
