// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The user's own folders as the XDG base directory rules name them: the
// variable's path where it is absolute, else the default under the home
// folder; a relative path in the variable is ignored, as the rules say.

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

} // namespace kemlot
