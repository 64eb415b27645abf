#pragma once

#include <cstdint>

namespace kemlot {

// The program's own linear congruential generator. It starts from seed 0 in
// every process and is never seeded from the clock, so every run draws the
// same sequence.
class Random
{
public:
    // Advances the seed and returns a value in 0 .. range - 1.
    std::uint32_t operator()(std::uint32_t range)
    {
        seed = seed * 134775813u + 1u; // 0x08088405, wraps modulo 2^32
        return static_cast<std::uint32_t>((std::uint64_t{seed} * range) >> 32);
    }

    std::uint32_t seed = 0;
};

} // namespace kemlot
