// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the records file reader. Built with libFuzzer when
// KEMLOT_FUZZ is on; the same checks also run over the seed corpus as a
// plain test (fuzz_records_replay).

#include "core/RecordsFormat.h"

#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kemlot;

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "records invariant broken: %s\n", what);
        std::abort();
    }
}

// A second, independent reading of the format: how many whole entries stand
// before the first malformed one, at most 60, and the bytes they fill.
int wholeEntries(const std::uint8_t *data, std::size_t size, RecordTables &expected, std::size_t &filled)
{
    expected = defaultRecordTables();
    std::size_t pos = 0;
    const auto unit = [&](std::size_t at) { return qFromLittleEndian<std::uint32_t>(data + at); };
    int entries = 0;
    while (entries < StoredEntries && pos + 8 <= size) {
        const std::uint32_t length = unit(pos + 4);
        if (length > std::uint32_t(MaxNameLength) || pos + 8 + 4 * std::size_t(length) > size)
            break;
        TScoreRec rec{QByteArray(), std::int32_t(unit(pos) ^ PointsMask)};
        for (std::uint32_t i = 0; i < length; ++i)
            rec.Name.append(char(std::uint8_t(unit(pos + 8 + 4 * i) ^ CharMask)));
        expected[entries / StoredSlots][entries % StoredSlots] = rec;
        pos += 8 + 4 * std::size_t(length);
        ++entries;
    }
    filled = pos;
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qsizetype used = -1;
    const RecordTables tables =
        decodeRecordTables(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &used);
    const RecordTables defaults = defaultRecordTables();

    for (int t = 0; t < TableCount; ++t) {
        // Nothing beyond the 60 stored slots is ever taken from the file.
        check(tables[t][10] == defaults[t][10] && tables[t][11] == defaults[t][11], "slot 11 or 12 read");
        for (const TScoreRec &rec : tables[t])
            check(rec.Name.size() <= MaxNameLength, "name longer than 24");
    }

    RecordTables expected;
    std::size_t filled = 0;
    const int entries = wholeEntries(data, size, expected, filled);
    check(tables == expected, "whole entries not kept exactly, or later slots not default");
    // What a save takes for a file it can use whole, and keeps a copy of
    // otherwise; past 60 entries, what is left counts as used.
    check(used == qsizetype(entries == StoredEntries ? size : filled),
          "the bytes used are not those of the whole entries");

    check(decodeRecordTables(encodeRecordTables(tables)) == tables, "decode(encode(tables)) differs");
    return 0;
}
