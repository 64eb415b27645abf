#include "Records.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace kemlot {

RecordTables defaultRecordTables()
{
    RecordTables tables;
    for (int t = 1; t <= TableCount; ++t)
        tables[t - 1].fill(TScoreRec{QByteArray(DefaultName), defaultPoints(t)});
    return tables;
}

namespace {

// Reads 32-bit little-endian units from a byte run, never past its end.
class UnitReader
{
public:
    explicit UnitReader(QByteArrayView data)
        : bytes(data)
    {}

    bool atEnd() const { return pos >= bytes.size(); }
    qsizetype unitsLeft() const { return (bytes.size() - pos) / 4; }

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

RecordTables decodeRecordTables(QByteArrayView bytes)
{
    RecordTables tables = defaultRecordTables();
    UnitReader in(bytes);
    for (int b = 0; b < StoredEntries && !in.atEnd(); ++b) {
        if (in.unitsLeft() < 2)
            break;
        const auto points = static_cast<std::int32_t>(in.next() ^ PointsMask);
        const auto length = static_cast<std::int32_t>(in.next());
        if (length < 0 || length > MaxNameLength || in.unitsLeft() < length)
            break;
        QByteArray name(length, Qt::Uninitialized);
        for (char &c : name)
            c = static_cast<char>((in.next() ^ CharMask) & 0xFFu);
        tables[b / StoredSlots][b % StoredSlots] = TScoreRec{name, points};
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
            const QByteArray name = rec.Name.left(MaxNameLength);
            appendUnit(out, static_cast<std::uint32_t>(rec.Points) ^ PointsMask);
            appendUnit(out, static_cast<std::uint32_t>(name.size()));
            for (char c : name)
                appendUnit(out, std::uint32_t{static_cast<unsigned char>(c)} ^ CharMask);
        }
    }
    return out;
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

RecordTables LoadRecordTables(const QString &path)
{
    // Only a regular file is read: a pipe or a device of that name would
    // block the game or never end.
    if (!QFileInfo(path).isFile())
        return defaultRecordTables();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultRecordTables();
    // One byte more than the reader can use is enough to see that there is more.
    return decodeRecordTables(file.read(MaxRecordsFileSize + 1));
}

namespace {

// Where a save goes, or empty when the records file must be left as it is.
// A file that exists but carries no write permission is kept, as it would be
// if we wrote it in place; root passes every access check, so the permission
// bits are looked at as well (WriteUser is only what an access check says).
// A link is followed to its target, also one that does not exist yet; a link
// that leads to another dangling link or round in a loop is left alone.
QString savePath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists()) {
        const QFileInfo target(info.symLinkTarget());
        return target.isSymLink() ? QString() : target.filePath();
    }
    if (!info.exists())
        return path;
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!info.isFile() || !info.isWritable() || !(info.permissions() & anyWrite))
        return {};
    return path;
}

} // namespace

bool SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel, const QString &path)
{
    RecordTables tables = LoadRecordTables(path);
    insertResults(tables, speedLevel, rec1, rec2);
    const QString target = savePath(path);
    if (target.isEmpty())
        return false;

    const QByteArray bytes = encodeRecordTables(tables);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write shows only in flush(): commit() would still put the cut
    // file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false; // the unfinished new file is discarded, the old one stays
    return file.commit();
}

} // namespace kemlot
