// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The records file's bytes: pure functions from bytes to tables and back.

#include "core/RecordTables.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace kemlot {

// The records file: a flat run of 32-bit little-endian units. Each entry is
// the points XOR PointsMask, the name length, then one unit per name byte
// XOR CharMask. Tables 1..6, slots 1..10 of each.
inline constexpr std::uint32_t PointsMask = 0x5A17C3E9u;
inline constexpr std::uint32_t CharMask = 0x3C6D0F00u | 0xA5u;

// The largest file the reader can use; anything past it is never read.
inline constexpr qsizetype MaxRecordsFileSize = StoredEntries * (2 + MaxNameLength) * 4;
// A damaged file's copy: what the reader could take, and a little more to
// show what followed.
inline constexpr qsizetype DamagedCopySize = MaxRecordsFileSize + 4096;

// Defaults, overlaid with the entries the bytes hold. Reading stops at the
// first entry that is cut short or has a name length outside 0..24, and
// after 60 entries; the slots not reached keep their defaults. used, where
// given, is how many bytes from the start the entries taken fill: fewer
// than there are means part of the bytes could not be read. After 60 whole
// entries every byte counts as used: what follows them is what a longer
// file left behind when a shorter one was written over it, never a table.
RecordTables decodeRecordTables(QByteArrayView bytes, qsizetype *used = nullptr);

// Slots 1..10 of every table, 60 entries; a longer name is cut to 24 bytes.
QByteArray encodeRecordTables(const RecordTables &tables);

} // namespace kemlot
