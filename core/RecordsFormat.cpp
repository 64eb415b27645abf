// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFormat.h"

#include <QtEndian>

namespace kemlot {

namespace {

// Reads 32-bit little-endian units from a byte run, never past its end.
class UnitReader
{
public:
    explicit UnitReader(QByteArrayView data)
        : bytes(data)
    {}

    bool atEnd() const { return pos >= bytes.size(); }
    qsizetype position() const { return pos; }
    qsizetype unitsLeft() const { return (bytes.size() - pos) / 4; }

    // Checks no bounds itself: the caller must make sure through unitsLeft() that a whole unit is
    // there.
    std::uint32_t next()
    {
        const auto unit = qFromLittleEndian<std::uint32_t>(bytes.data() + pos);
        pos += 4;
        return unit;
    }

private:
    QByteArrayView bytes;
    qsizetype pos = 0;
};

void appendUnit(QByteArray &out, std::uint32_t unit)
{
    char le[4];
    qToLittleEndian(unit, le);
    out.append(le, 4);
}

} // namespace

RecordTables decodeRecordTables(QByteArrayView bytes, qsizetype *used)
{
    RecordTables tables = defaultRecordTables();
    UnitReader in(bytes);
    if (used)
        *used = 0;
    // One to three stray bytes at the end pass atEnd() but make no unit, so the check below stops
    // there.
    for (int b = 0; b < StoredEntries && !in.atEnd(); ++b) {
        if (in.unitsLeft() < 2)
            break;
        const auto points = static_cast<std::int32_t>(in.next() ^ PointsMask);
        const auto length = static_cast<std::int32_t>(in.next());
        // Tested before the name is allocated: a unit of 0xFFFFFFFF reads as -1 and is refused.
        // Zero is allowed and gives an empty name.
        if (length < 0 || length > MaxNameLength || in.unitsLeft() < length)
            break;
        QByteArray name(length, Qt::Uninitialized);
        for (char &c : name)
            c = static_cast<char>((in.next() ^ CharMask) & 0xFFu);
        // With ten slots a table, entry 13 goes to table index 1, slot index 3.
        tables[b / StoredSlots][b % StoredSlots] = TScoreRec{name, points};
        // Moves on only after a whole entry: names of 3 and 0 bytes give 20, then 28.
        if (used)
            *used = b + 1 == StoredEntries ? bytes.size() : in.position();
    }
    return tables;
}

QByteArray encodeRecordTables(const RecordTables &tables)
{
    QByteArray out;
    out.reserve(MaxRecordsFileSize);
    for (const RecordTable &table : tables) {
        for (int s = 0; s < StoredSlots; ++s) {
            const TScoreRec &rec = table[s];
            // Cut before its size is written, so that the length matches the units that follow and
            // the decoder takes it.
            const QByteArray name = rec.Name.left(MaxNameLength);
            appendUnit(out, static_cast<std::uint32_t>(rec.Points) ^ PointsMask);
            appendUnit(out, static_cast<std::uint32_t>(name.size()));
            // Through unsigned char, so that a byte such as 0xE9 is not sign-extended into the
            // upper bits.
            for (char c : name)
                appendUnit(out, std::uint32_t{static_cast<unsigned char>(c)} ^ CharMask);
        }
    }
    return out;
}

} // namespace kemlot
