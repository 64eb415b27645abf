// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The records file "stat.stt": loading the tables from it, and saving a
// finished match's results into it.

#include "core/RecordTables.h"

#include <QString>

namespace kemlot {

inline const QString RecordsFileName = QStringLiteral("stat.stt");

// Every game on the machine may share the file. A save holds a lock on the
// file itself from reading it to writing it; a reader waits while a save
// rewrites the file in place. Neither waits longer than this.
inline constexpr int RecordsLockWaitMs = 1500;

// The file's bytes as a reader may use them (at most one byte more than
// the largest file the decoder takes), never half written by a save; empty
// where there is no regular file or it cannot be read.
QByteArray ReadRecordsFile(const QString &path = RecordsFileName);

// Loads the tables from the records file; a missing or unreadable file
// leaves the defaults.
RecordTables LoadRecordTables(const QString &path = RecordsFileName);

// How a save went; when the file was left as it was, the reason the system
// gave ("Permission denied").
struct SaveStatus
{
    bool saved = false;
    QString reason;
    // Another game held the file for longer than the lock wait: nothing was
    // written, and the same save may be tried again later.
    bool inUse = false;

    explicit operator bool() const { return saved; }
};

// Loads, inserts both results and rewrites the file, all under the file's
// lock. Where the folder takes a new file that can keep the old one's
// owner, group, mode and links, the new records are written beside the old,
// synced, and put in its place only once whole. Otherwise, or where any
// step of that fails, the file is rewritten in place and, if any step of
// that fails, gets its old bytes and length back. Either way a failed save
// leaves the old file as it was, and only bytes that reached the disk are
// reported saved. Leftover temporary files of killed games go.
SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel,
                    const QString &path = RecordsFileName);

} // namespace kemlot
