// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a finished match's results reach the records, exactly once.
//
// At a match's end the results go into the records file in one locked
// save. Where that save fails, they are kept in the player's private store
// ($XDG_STATE_HOME/kemlot, made 0700 by the player, used only while it is
// the player's and nobody else may write it) as an entry of their own: a
// file written whole under a temporary name, synced, and only then given
// its entry name, with the store synced, before the window says they are
// kept. An entry is never rewritten; only its name changes, and at the end
// it is unlinked, so that nothing after a save needs new space.
//
// Every later save into the same records file (compared by the bytes of
// its absolute path) takes the waiting entries with it. It locks the
// records file first, for the whole save, and each entry it takes with a
// lock of the entry's own, taken without waiting: an entry another game of
// the player holds is that game's, and is left to it. Before an entry's
// results go into a save, the entry is renamed to name the save that
// carries it, and the store is synced:
//  - a new file put in the records' place: the name ends in "r" and the
//    six letters of that temporary file's name. Present, the rename has
//    not happened and the results are not in; gone, they are in. The sweep
//    of leftover temporary files spares every name an entry holds, and a
//    failed save renames its entries back before it removes its file.
//  - the records rewritten in place (the player may not replace the file:
//    another user's file in a sticky folder, or a folder the player cannot
//    write): a journal in the store, "j.", holding the file's old and new
//    bytes, written and synced before the file is touched and unlinked
//    only once the rewrite is synced; the entry's name ends in "j" and the
//    journal's letters. Journal gone: in. Journal there: the records file
//    tells. It holds the new bytes (perhaps with the old file's tail,
//    which is cut): in. It holds the old bytes, or nothing of the
//    journal's can be whole: not in. Part new and part old (a kill in the
//    middle of the write): the new bytes are written whole, in. Anything
//    else means another game has saved since; the results are in where
//    both of them are in the tables of their speed.
// After the commit the entries are unlinked. A game that finds an entry
// naming a save (a kill, a power cut, a failed unlink) decides by the rule
// above, under the records' lock, before it saves; so a result is never
// saved twice, and never lost once a window said it was kept. Nothing of
// this touches the player's folder while no result waits and the file can
// be replaced; a rewrite in place writes its journal where the store is
// already, so that a write the game was killed in is made whole.

#include "core/FileIO.h"
#include "core/RecordsFile.h"
#include "core/UserFolders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include <sys/stat.h>

namespace kemlot {

// The key of a records file in the store: its absolute path, bytes.
QByteArray recordsKey(const QString &records);

// One waiting match, taken by this game.
struct Entry
{
    QByteArray name; // its name in the store, which says what save carries it
    Descriptor fd;   // holds the entry's lock
    MatchResults results;
};

// The results of one match kept as an entry; false, with the system's
// reason, where they could not be.
bool keepWaiting(const Store &store, const QByteArray &key, const MatchResults &results, QString &reason);

// The entries among the store's names waiting for the records file of that
// key that no other game holds, in the order their matches ended. An entry
// that is not whole is set aside under another name, and its name given in
// setAside.
std::vector<Entry> takeWaiting(const Store &store, const QByteArrayList &names, const QByteArray &key,
                               QStringList &setAside);

// The results waiting in a store for a records file, as anybody who may
// read it sees them.
QList<MatchResults> readWaiting(const QString &folder, const QString &records);

// The save an entry's name says carries it: "waiting" for none, else "r"
// or "j" and the six letters of that save's file.
inline constexpr char NoSave[] = "waiting";
QByteArray carrierOf(const Entry &entry);

// Renames each entry to name the save that carries it, and syncs the store;
// where that fails, renames them back and says false. stuck tells that an
// entry could not be renamed back: the save's file must then stay.
bool nameCarrier(const Store &store, std::vector<Entry> &entries, const QByteArray &carrier, bool &stuck);
bool nameCarrier(const Store &store, Entry &entry, const QByteArray &carrier);
// Names the entries as carried by no save again; false where one could not be.
bool waitAgain(const Store &store, std::vector<Entry> &entries);

// Whether anything waits in the store for the records file of that key.
bool hasWaiting(const Store &store, const QByteArray &key);

// The entries' results are in the records: they go.
void dropWaiting(const Store &store, const std::vector<Entry> &entries);

// The store's own file calls, for its entries and its journals.
QByteArray journalStart(const QByteArray &key); // the start of a records file's journals' names
// The names in a folder, read once, in order.
QByteArrayList namesIn(int folder);
// A file of the store opened as the game opens its own: no link followed,
// no waiting on a pipe, only a regular file of the player's, only while it
// still has its name, locked for this game alone without waiting.
enum class Opened { Ours, Held, Gone, Foreign };
Opened openOwn(int folder, const QByteArray &name, Descriptor &fd);

} // namespace kemlot
