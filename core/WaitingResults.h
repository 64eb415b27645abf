// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The player's store of results that wait for their records file:
// $XDG_STATE_HOME/kemlot, made 0700 by the player, used only while it is
// the player's and nobody else may write it. A match's results that a save
// could not put in are kept there as an entry of their own, written whole
// under a temporary name, synced, and only then given its name, with the
// store synced, before the window says they are kept. An entry is never
// changed: a later save takes it (core/Journal.h tells how exactly once),
// and once its results are in, it goes.

#include "core/FileIO.h"
#include "core/RecordsFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace kemlot {

// The store, open; invalid, with the reason, where it may not be used.
struct Store
{
    Descriptor folder;
    QString path;
    QString refused;

    bool valid() const { return folder.valid(); }
};
// Opens the store where it is, or makes it (and the folders above it)
// where asked; absent and not made, it is invalid with no reason.
Store openStore(const QString &folder, bool make);

// The names a save reads of the store; a store holding more is never read
// to its end at every save, and none of its entries are taken then.
inline constexpr int StoreNames = 4096;

// The key of a records file in the store: the identity of the folder its
// path starts from (the root, or the current folder) and the path from
// there, so that no two files share one, however deep they are.
QByteArray recordsKey(const QString &records);
// The start of the names of a records file's entries and journals.
QByteArray entryStart(const QByteArray &key);
QByteArray journalStart(const QByteArray &key);

// One waiting match, taken by this game: its entry's lock is held.
struct Entry
{
    QByteArray name;
    Descriptor fd;
    MatchResults results;
    qint64 endedMs = 0; // when the match ended, since the epoch
};

// The results of one match kept as an entry; false, with the system's
// reason, where they could not be.
bool keepWaiting(const Store &store, const QByteArray &key, const MatchResults &results, QString &reason);

// The entries of that records file among the names, in the order their
// matches ended, that no other game holds. One that is not whole is set
// aside under another name and told.
std::vector<Entry> takeWaiting(const Store &store, const QByteArrayList &names, const QByteArray &key,
                               QStringList &told);

// The entries' results are in the records: they go, and the store is synced.
void dropWaiting(const Store &store, const std::vector<Entry> &entries);
// Entries whose results nobody can place go aside under another name, kept.
void setAsideWaiting(const Store &store, const std::vector<Entry> &entries);

// The file the build before kept waiting results in, for every records
// file: each of its matches becomes an entry, once, and then it goes (a
// damaged one is set aside and told). False while another game does it.
bool takeOldWaitingFile(const Store &store, QStringList &told);

} // namespace kemlot
