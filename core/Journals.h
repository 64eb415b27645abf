// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The journal of a save that rewrites the records in place, in the
// player's store: written and synced before the file is touched, gone once
// the rewrite is synced; and what one a killed save left says of the file
// (core/WaitingResults.h tells the whole way).

#include "core/RecordsLock.h"
#include "core/WaitingResults.h"

#include <QByteArray>

#include <utility>
#include <vector>

#include <sys/stat.h>

namespace kemlot {

// A journal of this game's save, in the store, locked while it lives.
struct Journal
{
    Descriptor fd; // holds the journal's lock
    QByteArray name;
};
Journal startJournal(const Store &store, const QByteArray &key);
// Writes the file's identity, its old bytes and its new ones, and syncs them.
bool writeJournal(Journal &journal, const struct stat &records, const QByteArray &old,
                  const QByteArray &bytes);
void dropJournal(const Store &store, const Journal &journal);

// What a journal left by an earlier save says of the records file.
struct EarlierSave
{
    QByteArray letters; // the six letters its entries name
    bool whole = false; // the journal could be read whole
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray old;
    QByteArray bytes;
};
// The journals of that records file's saves that no game holds any more,
// among the store's names, each locked; they go with dropJournal once settled.
std::vector<std::pair<Journal, EarlierSave>> earlierSaves(const Store &store, const QByteArrayList &names,
                                                          const QByteArray &key);

// What became of a save killed while it rewrote the file in place, as the
// file and its journal tell; the file is made whole where the new bytes
// were on their way into it.
enum class Carried { In, NotIn, AsTheTablesSay };
Carried settleJournal(const EarlierSave &save, const LockedFile &file, const QByteArray &now);

} // namespace kemlot
