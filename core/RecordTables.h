// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The six high-score tables and how a match's two results go into them.

#include "core/SpeedCount.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace kemlot {

// One result in a high-score table.
struct TScoreRec
{
    QByteArray Name; // Windows-1251 bytes, at most MaxNameLength
    std::int32_t Points = 0;

    friend bool operator==(const TScoreRec &, const TScoreRec &) = default;
};

inline constexpr int MaxNameLength = 24;
// A Best table for each speed, then a Lose table for each: Best Hard,
// medium, easy, then Lose Hard, medium, easy.
inline constexpr int TableCount = 2 * SpeedCount;
inline constexpr int StoredSlots = 10; // slots kept in the file and shown
inline constexpr int TableSlots = 12;  // two more take a match's new results
inline constexpr int StoredEntries = TableCount * StoredSlots;

// Tables and slots are numbered from 1 in the game's terms; the arrays are
// indexed from 0 (table t is tables[t - 1], slot s is table[s - 1]).
using RecordTable = std::array<TScoreRec, TableSlots>;
using RecordTables = std::array<RecordTable, TableCount>;

inline constexpr char DefaultName[] = "Unknown";

// Table number of a speed level (1 Hard, 2 medium, 3 easy) and kind.
constexpr int recordTableNumber(int speedLevel, bool lose)
{
    return speedLevel + (lose ? SpeedCount : 0);
}

constexpr bool isLoseTable(int table)
{
    return table > SpeedCount;
}

// Best tables default to 0 points, Lose tables to 999.
constexpr std::int32_t defaultPoints(int table)
{
    return isLoseTable(table) ? 999 : 0;
}

RecordTables defaultRecordTables();

// Puts the two results into slots 11 and 12 of both tables of the speed
// level and orders all six tables; slots 11 and 12 then hold what dropped out.
void insertResults(RecordTables &tables, int speedLevel, const TScoreRec &rec1, const TScoreRec &rec2);

// Whether the stored slots of "to" could have come from those of "from" by
// later saves, which only put results in and push others down: in every
// table the results of "from" that are still there are its first ones, in
// their order, and each result put in stands ahead of the first one it
// pushed down, behind any of equal points. Two equal results count twice.
bool reachableBySaves(const RecordTables &from, const RecordTables &to);

} // namespace kemlot
