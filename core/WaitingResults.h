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

// The keys of a records file in the store. Its own: the identity of the
// folder the walk to it reached and its name there, so that two paths to
// one file are one key and two files never share one, however deep. Where
// the path cannot be walked (a link of another user's on it, a folder
// missing), results are kept under the path as written: the identity of
// the folder it starts from (the root, or the current folder) and the path
// from there. A save that reaches the file takes the results of both.
QByteArrayList recordsKeys(const QString &records);
QByteArray recordsKey(const QString &records); // the first of them
// The names of a records file's entries ('e'; 'u' for a match nobody can
// place, until the players are told of it: "u.", the key's hash, 12 hex
// digits of the time the match ended and a little chance) and journals.
QByteArray entryStart(const QByteArray &key, char kind = 'e');
QByteArray entryName(const QByteArray &key, char kind, qint64 endedMs, const QByteArray &chance);
QByteArray journalStart(const QByteArray &key);

// A match's results on one line of text, under a key: "KEY SPEED NAME1
// POINTS1 NAME2 POINTS2", the key and the names in hex; and back.
QByteArray matchLine(const QByteArray &key, const MatchResults &m);
bool parseMatchLine(const QByteArray &line, QByteArray &key, MatchResults &m);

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
// The same under a name given; one there already is kept as it is.
bool keepAs(const Store &store, const QByteArray &name, const QByteArray &key, const MatchResults &results);

// The entries of that records file among the names, in the order their
// matches ended, that no other game holds. One that is not whole is set
// aside under another name and told.
std::vector<Entry> takeWaiting(const Store &store, const QByteArrayList &names, const QByteArrayList &keys,
                               QStringList &told, char kind = 'e');

// The entries' results are in the records: they go, and the store is synced.
void dropWaiting(const Store &store, const std::vector<Entry> &entries);
// Entries whose results nobody can place become 'u' entries, kept until
// the players are told.
const std::vector<Entry> &setAsideWaiting(const Store &store, const std::vector<Entry> &entries);

// The file the build before kept waiting results in, for every records
// file: each of its matches becomes an entry, once, and then it goes (a
// damaged one is set aside and told). False while another game does it.
bool takeOldWaitingFile(const Store &store, QStringList &told);

} // namespace kemlot
