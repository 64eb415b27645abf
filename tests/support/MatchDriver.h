// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plays a match through the rules' own operations, as fast as they run:
// ticks the running number to the value wanted, then presses. Shared by
// the tests, the screenshot tool and the benchmarks.

#include "core/Game.h"

#include <QList>

#include <cstdint>

namespace kemlot::driver {

// Ticks until the running number shows v; false where it never does
// (a value above every limit the generator draws).
inline bool tickTo(Game &game, int v)
{
    for (int i = 0; i < 100000; ++i) {
        if (game.state().Counter == v)
            return true;
        game.Tick();
    }
    return false;
}

// A whole press: the key goes down while v shows, then up again.
inline bool pressAt(Game &game, std::uint16_t key, int v)
{
    if (!tickTo(game, v))
        return false;
    game.KeyDown(key);
    game.KeyUp(key);
    return true;
}

inline bool pressAll(Game &game, std::uint16_t key, const QList<int> &values)
{
    for (int v : values)
        if (!pressAt(game, key, v))
            return false;
    return true;
}

// Both players' ten presses in turn, player 1 first; true when the match
// has finished.
inline bool playMatch(Game &game, const QList<int> &one, const QList<int> &two)
{
    for (int i = 0; i < PressesPerMatch; ++i)
        if (!pressAt(game, Player1Key, one.value(i)) || !pressAt(game, Player2Key, two.value(i)))
            return false;
    return !game.state().Playing;
}

} // namespace kemlot::driver
