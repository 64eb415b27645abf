#pragma once

// The records file "stat.stt": loading the tables from it, and saving a
// finished match's results into it.

#include "core/RecordTables.h"

#include <QString>

namespace kemlot {

inline const QString RecordsFileName = QStringLiteral("stat.stt");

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
