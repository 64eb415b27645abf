// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The codes of the keys the program knows; every other key has some other
// code. The windows turn their keys into these, the rules read them.

#include <cstdint>

namespace kemlot {

inline constexpr std::uint16_t KeySpace = 32;
inline constexpr std::uint16_t KeyReturn = 13; // Return, and Enter on the keypad
inline constexpr std::uint16_t KeyEscape = 27;

// Whose key is which: player 1 catches with Space, player 2 with Enter.
// The dialogs' Enter is KeyReturn, whatever the players' keys are.
inline constexpr std::uint16_t Player1Key = KeySpace;
inline constexpr std::uint16_t Player2Key = KeyReturn;

} // namespace kemlot
