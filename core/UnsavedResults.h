// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Results that their records file did not take, kept until it does: in a
// file private to the player, written whole or not at all, so that they
// outlive quitting, a crash and a power cut. Every later save into the
// same records file, by this game or by the next one started, puts them in
// first.

#include "core/RecordsFile.h"

#include <QList>
#include <QString>

namespace kemlot {

// The player's file of results waiting for their records file.
QString unsavedResultsFile();

// One records file's waiting results.
struct WaitingResults
{
    QString records; // the records file's absolute path
    MatchResults results;
};

// How the results of a save that takes the waiting ones too went.
struct SaveOutcome
{
    SaveStatus status;
    // Not saved: the results are kept in this file to be saved later, or,
    // where they could not be kept, why (and they are lost).
    QString keptIn;
    QString notKept;
};

// Saves the waiting results of that records file, then these, in one
// locked save, waiting at most waitMs for another game. Saved, they leave
// the waiting file; not saved, the new ones join them there.
SaveOutcome saveWithWaiting(const QList<MatchResults> &results, const QString &records,
                            const QString &waitingFile, int waitMs = RecordsLockWaitMs);

// What the waiting file holds, for every records file; an unreadable line
// is skipped.
QList<WaitingResults> readWaiting(const QString &waitingFile);

} // namespace kemlot
