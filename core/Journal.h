// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a finished match's results reach the records file exactly once.
//
// A save locks the records file for its whole length, reads it, puts in
// the results that wait for it in the player's store (core/WaitingResults.h)
// and then the match's own, and commits the new bytes in one of two ways:
// a new file written beside the records, synced and renamed into their
// place; or, where the folder takes no such file, the records file
// rewritten in place.
//
// Journal. A save that carries waiting results, or rewrites in place,
// first writes a journal of its own in the store ("c.", the records key's
// hash, six letters of chance): the records file's identity, the way of
// writing, the new file's identity and name, the names of the entries it
// carries, the save's own matches, the old bytes and the new ones. The new file, and its folder
// where that is on another file system than the store, is synced before
// the journal names it; the journal and the store are synced before the
// records are touched. The save holds the journal's lock while it lives.
// Nothing marks an entry as carried: entries are never renamed or changed
// for a save.
//
// Commit. The rename, or the rewrite synced, is the commit. After it the
// carried entries go and the store is synced; then the journal goes. A
// save that fails before its commit gives a rewritten file its old bytes
// back, removes its new file and drops its journal: its entries wait on.
//
// Recovery. A journal that no game holds is a killed save's, or one a
// power cut stopped. Before it saves, a later game settles it under the
// records' lock from what the records file is now, never from what else
// is there or not:
//  - Still the file the save wrote: the new file's identity in the
//    records' place: in; the old file's: not in. Rewritten in place, the
//    bytes decide: the new ones (with what a longer old file left after
//    them, which is cut): in; the old ones: not in; every byte the one's or
//    the other's (killed inside the write, or while the old bytes were put
//    back): the write is finished, in, and where that fails the journal
//    and its entries stay and the save fails. A save that could not put
//    the old bytes back leaves its journal so, and its match is kept by it.
//  - Anything else: another game has saved since, and a later save only
//    inserts results and pushes others down. Where the tables could have
//    come from the new bytes by later saves, or, for a rewrite in place,
//    from the bytes as a write cut part way left them (another user's game
//    may have read those), nobody can know whether the killed save's
//    matches are in: they become entries of their own kind ("u.") until the
//    players are told which, and are never saved again. Where they could
//    have come only from the old bytes: not in. Where from neither (the
//    file reset or edited): told, as for the first.
//  An identity without a birth time (a file system that keeps none) tells
//  no new file from a later one that got its inode number: a new file's
//  place is then told by the tables alone.
// In: the entries go. Not in: they wait on, and this save takes them, with
// the killed save's own matches, which the journal holds too. Then the
// journal goes.

#include "core/FileIO.h"
#include "core/WaitingResults.h"

#include <QByteArray>
#include <QList>

namespace kemlot {

// The largest old file a rewrite in place can give back whole.
inline constexpr qsizetype MaxRestorableSize = 1 << 20;

// What a save's journal says.
struct JournalText
{
    enum class Way { Replace, InPlace };
    Way way = Way::Replace;
    QByteArray records;   // the records file when the save read it
    QByteArray written;   // the new file put in its place (Replace)
    QByteArray temporary; // the new file's name beside the records (Replace)
    QByteArrayList entries;
    QList<MatchResults> results; // the save's own matches, in the new bytes too
    QByteArray old;
    QByteArray bytes;
};

// This save's journal, locked while it lives.
using Journal = NewFile;

// Writes the journal whole and syncs it and the store; invalid, with
// errno, where that fails (nothing of it is left then).
Journal writeJournal(const Store &store, const QByteArray &key, const JournalText &text);
void dropJournal(const Store &store, Journal &journal);

// What the journals of earlier saves among the store's names left, settled
// by the rule above; the file's bytes are as they are now afterwards. error
// is set where a write could not be finished: this save must not go on. A
// killed save's own matches become entries too ("made"): waiting where it
// is not in, of the kind nobody can place where nobody can know. Where
// nobody would be told of such matches (the program is ending), their
// journal stays, and so do its entries (held).
struct Settled
{
    int error = 0;
    QByteArrayList made;
    QByteArrayList held;
    QStringList told; // entries set aside as damaged
};
Settled settleJournals(const Store &store, const QByteArrayList &names, const QByteArray &key, int records,
                       bool tellable);

} // namespace kemlot
