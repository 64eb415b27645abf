// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordTables.h"

#include <algorithm>

namespace kemlot {

RecordTables defaultRecordTables()
{
    RecordTables tables;
    for (int t = 1; t <= TableCount; ++t)
        tables[t - 1].fill(TScoreRec{QByteArray(DefaultName), defaultPoints(t)});
    return tables;
}

void insertResults(RecordTables &tables, int speedLevel, const TScoreRec &rec1, const TScoreRec &rec2)
{
    for (int table : {recordTableNumber(speedLevel, false), recordTableNumber(speedLevel, true)}) {
        tables[table - 1][10] = rec1;
        tables[table - 1][11] = rec2;
    }
    // A stable order, so that of two equal results the one already in the
    // table stays ahead, and player 1's new result stays ahead of player 2's.
    // The four tables without a new result sort their two default slots in
    // as well, as if they were results.
    for (int t = 1; t <= TableCount; ++t) {
        RecordTable &table = tables[t - 1];
        if (isLoseTable(t))
            std::stable_sort(table.begin(), table.end(),
                             [](const TScoreRec &a, const TScoreRec &b) { return a.Points < b.Points; });
        else
            std::stable_sort(table.begin(), table.end(),
                             [](const TScoreRec &a, const TScoreRec &b) { return a.Points > b.Points; });
    }
}

bool reachableBySaves(const RecordTables &from, const RecordTables &to)
{
    for (int t = 1; t <= TableCount; ++t) {
        const auto ahead = [&](const TScoreRec &a, const TScoreRec &b) {
            return isLoseTable(t) ? a.Points < b.Points : a.Points > b.Points;
        };
        const RecordTable &was = from[t - 1], &is = to[t - 1];
        int kept = 0; // of was's results, found in is so far
        for (int s = 0; s < StoredSlots; ++s) {
            if (s > 0 && ahead(is[s], is[s - 1]))
                return false;
            // A result equal to the next of was's is that one: one put in
            // later would stand behind it.
            if (is[s] == was[kept])
                ++kept;
            else if (!ahead(is[s], was[kept]))
                return false;
        }
    }
    return true;
}

} // namespace kemlot
