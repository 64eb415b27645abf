// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How many speeds the game has (core/Speed.h lists them): the records'
// tables and the windows' speed buttons are counted by it.

namespace kemlot {

// The records file has one Best and one Lose table for each speed, in the
// order of the speeds, and no mark of how many speeds there are: a speed
// added or taken away would read every old file's tables as the wrong
// ones. The count, and with it the file's shape, stays as it is.
inline constexpr int SpeedCount = 3;

} // namespace kemlot
