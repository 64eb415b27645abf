#pragma once

#include <QByteArray>
#include <QString>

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
inline constexpr int TableCount = 6;   // Best Hard/medium/easy, then Lose Hard/medium/easy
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
    return speedLevel + (lose ? 3 : 0);
}

constexpr bool isLoseTable(int table)
{
    return table > 3;
}

// Best tables default to 0 points, Lose tables to 999.
constexpr std::int32_t defaultPoints(int table)
{
    return (table - 1) / 3 * 999;
}

RecordTables defaultRecordTables();

// The records file: a flat run of 32-bit little-endian units. Each entry is
// the points XOR PointsMask, the name length, then one unit per name byte
// XOR CharMask. Tables 1..6, slots 1..10 of each.
inline constexpr std::uint32_t PointsMask = 0x5A17C3E9u;
inline constexpr std::uint32_t CharMask = 0x3C6D0F00u | 0xA5u;

// Defaults, overlaid with the entries the bytes hold. Reading stops at the
// first entry that is cut short or has a name length outside 0..24, and
// after 60 entries; the slots not reached keep their defaults.
RecordTables decodeRecordTables(QByteArrayView bytes);

// Slots 1..10 of every table, 60 entries.
QByteArray encodeRecordTables(const RecordTables &tables);

// Puts the two results into slots 11 and 12 of both tables of the speed
// level and orders all six tables; slots 11 and 12 then hold what dropped out.
void insertResults(RecordTables &tables, int speedLevel, const TScoreRec &rec1, const TScoreRec &rec2);

inline const QString RecordsFileName = QStringLiteral("stat.stt");

// The folder a game started from the desktop's menu runs in, so that its
// records are there: kemlot in the user's data folder ($XDG_DATA_HOME,
// ~/.local/share by default).
QString desktopDataFolder();
// Makes that folder where it is missing and runs the process in it; false
// (with the reason) when it can be neither made nor entered, and the
// process stays where it was.
bool enterDesktopDataFolder(QString *reason = nullptr);

// The largest file the reader can use; anything past it is never read.
inline constexpr qsizetype MaxRecordsFileSize = StoredEntries * (2 + MaxNameLength) * 4;

// Loads the tables from the records file; a missing or unreadable file
// leaves the defaults.
RecordTables LoadRecordTables(const QString &path = RecordsFileName);

// How a save went; when the file was left as it was, the reason the system
// gave ("Permission denied").
struct SaveStatus
{
    bool saved = false;
    QString reason;

    explicit operator bool() const { return saved; }
};

// Loads, inserts both results and rewrites the file. Where the folder takes
// a new file, the new records are written beside the old and put in their
// place only once whole; where it does not but the file itself may be
// written, the file is rewritten in place and gets its old bytes back if
// any step fails. Either way a failed save leaves the old file as it was.
SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel,
                    const QString &path = RecordsFileName);

} // namespace kemlot
