// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace kemlot {

// The program's own linear congruential generator. Its seed is 0 in every
// process and never taken from the clock, so every run draws the same
// sequence. Advances the seed and returns a value in 0 .. range - 1.
constexpr std::uint32_t Random(std::uint32_t &seed, std::uint32_t range)
{
    seed = seed * 134775813u + 1u; // 0x08088405, wraps modulo 2^32
    return static_cast<std::uint32_t>((std::uint64_t{seed} * range) >> 32);
}

} // namespace kemlot
