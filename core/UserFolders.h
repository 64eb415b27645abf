// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The user's own folders as the XDG base directory rules name them: the
// variable's path where it is absolute, else the default under the home
// folder; a relative path in the variable is ignored, as the rules say.

#include "core/FileIO.h"

#include <QString>

namespace kemlot {

// $XDG_DATA_HOME, else ~/.local/share.
QString xdgDataHome();
// $XDG_STATE_HOME, else ~/.local/state.
QString xdgStateHome();

// The game's own folder in the user's state folder: results the records
// did not take yet, and copies of damaged records that could not stay
// beside them. Private to the user.
QString privateStateFolder();

// The player's store of waiting results (core/WaitingResults.h), as the
// game keeps it: the private state folder.
QString waitingResultsFolder();

// The store, open; invalid, with the reason, where it may not be used.
struct Store
{
    Descriptor folder;
    QString path;
    QString refused;

    bool valid() const { return folder.valid(); }
};
// Opens the store where it is, or makes it where asked; absent and not
// made, it is invalid with no reason.
Store openStore(const QString &folder, bool make);

// Makes a folder and those above it where missing, each made private to
// the user (0700); false, with errno set, where that cannot be done.
bool makePrivateFolder(const QString &folder);

} // namespace kemlot
