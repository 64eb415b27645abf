// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The records file "stat.stt": loading the tables from it, and saving
// finished matches' results into it.

#include "core/RecordTables.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kemlot {

inline const QString RecordsFileName = QStringLiteral("stat.stt");

// Every game on the machine may share the file. A save holds a lock on the
// file itself from reading it to writing it, and waits this long at most
// for another game's.
inline constexpr int RecordsLockWaitMs = 1500;
// A reader waits while a save rewrites the file in place, but only
// briefly: a lock held for longer is a stopped game's, or anybody's who
// may read the file, and what is there is read.
inline constexpr int RecordsReadWaitMs = 250;
// How long a Stop and the program's end wait for the records file when they
// try to save waiting results once more.
inline constexpr int WaitingSaveTryMs = 200;

// The file's bytes as a reader may use them (at most one byte more than
// the largest file the decoder takes), never half written by a save; empty
// where there is no regular file or it cannot be read. refused says why
// where the file may not be read at all: a link made by another user, or a
// second name of a file in a folder others can write.
struct RecordsRead
{
    QByteArray bytes;
    QString refused;
};
RecordsRead readRecords(const QString &path = RecordsFileName, int waitMs = RecordsReadWaitMs);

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
    // Saved, but the folder could not be synced after the new file took
    // the old one's place (the system's reason): the records are in the
    // file, but a power cut now might still take them.
    QString unsure;
    // The file could not be read whole: its old bytes were copied here
    // before the save rewrote it.
    QString damagedCopy;

    explicit operator bool() const { return saved; }
};

inline SaveStatus saved()
{
    SaveStatus status;
    status.saved = true;
    return status;
}

// Left as it was, for that reason.
inline SaveStatus notSaved(const QString &reason)
{
    SaveStatus status;
    status.reason = reason;
    return status;
}

// One finished match's results and the speed it was played at.
struct MatchResults
{
    TScoreRec rec1;
    TScoreRec rec2;
    int speedLevel = 1;

    friend bool operator==(const MatchResults &, const MatchResults &) = default;
};

// A match that a save, killed, carried into the records, where nobody can
// know whether it went in: another program has changed the file since. It
// is kept aside until the players are told (toldOf).
struct UndecidedMatch
{
    MatchResults results;
    qint64 endedMs = 0; // when the match ended, since the epoch; 0 where not known
    QByteArray entry;   // its name in the store
};

// How a save that takes the results waiting for the file went.
struct SaveOutcome
{
    SaveStatus status;
    // Not saved: the folder the results wait in to be saved later, or,
    // where they could not be kept, why (and they are lost).
    QString keptIn;
    QString notKept;
    // Waiting results that could not be read whole: set aside here, unsaved.
    QStringList setAside;
    // Waiting matches set aside, not saved again: nobody can know whether
    // they are in.
    QList<UndecidedMatch> undecided;
};

// Loads, inserts the results waiting for the file in the player's store
// and then these, in their order, and rewrites the file, all under the
// file's lock, waiting at most waitMs for another game; core/Journal.h
// tells how each result goes in exactly once. Where the folder takes a new
// file that can keep the old one's owner, group, mode and links, the new
// records are written beside the old, synced, and put in its place only
// once whole. Otherwise, or where any step of that fails, the file is
// rewritten in place and, if any step of that fails, gets its old bytes
// and length back. Either way a failed save leaves the old file as it was,
// and only bytes that reached the disk are reported saved. A file the
// reader could not use whole is copied first. Leftover temporary files of
// killed games go. Not saved, these results wait in the store. No store
// given, none is used. A signal that ends the session (SIGTERM, SIGHUP,
// SIGINT) while it runs ends the program only once it is done. Where the
// players will not be told (the program is ending), waiting matches that
// cannot be placed are left as they are, for a later game to tell.
enum class Telling { Told, Untold };
SaveOutcome saveWithWaiting(const QList<MatchResults> &results, const QString &path, const QString &store,
                            int waitMs = RecordsLockWaitMs, Telling telling = Telling::Told);
// The players have been told of these matches: they go from the store.
void toldOf(const QString &store, const QList<UndecidedMatch> &matches);

SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel,
                    const QString &path = RecordsFileName);

} // namespace kemlot
