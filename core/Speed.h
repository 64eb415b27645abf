// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The speeds of the running number: the options dialog chooses one, the
// game window's timer steps at its interval, and each has its own records.

#include "core/SpeedCount.h"

#include <array>

namespace kemlot {

struct Speed
{
    int level;      // 1 Hard, 2 medium, 3 easy
    int intervalMs; // between two steps of the running number
    const char *name;
};

// The forms hold the names again, as their buttons' texts; a test holds
// them to these.
inline constexpr std::array<Speed, SpeedCount> Speeds{{{1, 10, "Hard"}, {2, 20, "medium"}, {3, 30, "easy"}}};

// Levels count from 1 in the order of the list.
constexpr bool levelsInOrder()
{
    for (int i = 0; i < SpeedCount; ++i)
        if (Speeds[std::size_t(i)].level != i + 1)
            return false;
    return true;
}
static_assert(levelsInOrder());

// The speed of a level; a level outside the list counts as the slowest.
constexpr const Speed &speed(int level)
{
    return level >= 1 && level <= SpeedCount ? Speeds[std::size_t(level - 1)] : Speeds.back();
}

} // namespace kemlot
