// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFile.h"

#include "core/FileCalls.h"
#include "core/FileIO.h"
#include "core/Journals.h"
#include "core/RecordsFormat.h"
#include "core/RecordsLock.h"
#include "core/RecordsWrite.h"
#include "core/UserFolders.h"
#include "core/WaitingResults.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

namespace {

// A file-size limit below the records' size fails the write (EFBIG)
// rather than ending the game with the results nowhere.
void ignoreFileSizeSignal()
{
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    Q_UNUSED(ignored);
}

bool holdsResults(const RecordTables &tables, const MatchResults &m)
{
    const auto in = [&](const TScoreRec &rec) {
        for (const bool lose : {false, true}) {
            const RecordTable &table = tables[std::size_t(recordTableNumber(m.speedLevel, lose) - 1)];
            if (std::find(table.begin(), table.begin() + StoredSlots, rec) != table.begin() + StoredSlots)
                return true;
        }
        return false;
    };
    return in(m.rec1) && in(m.rec2);
}

// Settles what earlier saves left, under the file's lock: entries already in
// the records go; the others are named as waiting again, to go with this
// save. An entry whose name cannot be set back is left out of it, and the
// file it names stays (spared).
void settleEarlierSaves(const Store &store, const QByteArrayList &names, const QByteArray &key,
                        const LockedFile &file, std::vector<Entry> &entries, QSet<QByteArray> &spared)
{
    auto earlier = earlierSaves(store, names, key);
    if (earlier.empty() && entries.empty())
        return; // the usual case: nothing an earlier save left
    QByteArray now;
    readFrom(file.fd.get(), MaxRestorableSize + 1, now);
    QHash<QByteArray, Carried> journals;
    for (auto &[journal, save] : earlier) {
        journals.insert(save.letters, settleJournal(save, file, now));
        readFrom(file.fd.get(), MaxRestorableSize + 1, now);
    }
    const RecordTables tables = decodeRecordTables(now.left(MaxRecordsFileSize + 1));
    const QByteArray temporaries = temporaryPrefix(file.at.name);
    std::vector<Entry> in, waiting;
    QSet<QByteArray> kept; // journals an entry still names
    bool renamed = false;
    for (Entry &entry : entries) {
        const QByteArray carrier = carrierOf(entry);
        const QByteArray letters = carrier.mid(1);
        bool isIn = false;
        if (carrier.startsWith('r')) {
            struct stat st;
            isIn = ::fstatat(file.at.folder.get(), (temporaries + letters).constData(), &st,
                             AT_SYMLINK_NOFOLLOW) != 0 &&
                   errno == ENOENT;
        } else if (carrier.startsWith('j')) {
            const Carried carried = journals.value(letters, Carried::In); // its journal gone: in
            isIn = carried == Carried::In ||
                   (carried == Carried::AsTheTablesSay && holdsResults(tables, entry.results));
        }
        if (isIn) {
            in.push_back(std::move(entry));
        } else if (nameCarrier(store, entry, NoSave)) {
            renamed = renamed || carrier != NoSave;
            waiting.push_back(std::move(entry));
        } else {
            spared.insert(temporaries + letters);
            kept.insert(letters);
        }
    }
    dropWaiting(store, in);
    if (renamed)
        syncFolder(store.folder.get()); // named as waiting before any file they named goes
    for (auto &[journal, save] : earlier)
        if (!kept.contains(save.letters))
            dropJournal(store, journal);
    entries = std::move(waiting);
}

// Removes a temporary file of this save's own.
void dropTemporary(const LockedFile &file, const Temporary &temporary)
{
    ::unlinkat(file.at.folder.get(), temporary.name.constData(), 0);
}

SaveStatus save(const QList<MatchResults> &results, const QString &path, int waitMs, const Store &store,
                QStringList &setAside)
{
    LockedFile file;
    if (SaveStatus locked = lockForSave(path, file, waitMs); !locked)
        return locked;
    const QByteArray key = recordsKey(path);
    // The store's names, read once for its entries and its journals.
    const QByteArrayList names = store.valid() ? namesIn(store.folder.get()) : QByteArrayList();
    std::vector<Entry> entries = takeWaiting(store, names, key, setAside);
    QSet<QByteArray> spared;
    if (store.valid())
        settleEarlierSaves(store, names, key, file, entries, spared);
    if (entries.empty() && results.isEmpty())
        return saved();

    // As the file is now that what earlier saves left is settled: a write
    // one was killed in is whole again, and no longer looks damaged.
    QByteArray old;
    if (::fstat(file.fd.get(), &file.st) != 0 || !readFrom(file.fd.get(), MaxRestorableSize + 1, old))
        return failed(errno);
    qsizetype used = 0;
    const RecordTables before = decodeRecordTables(old.left(MaxRecordsFileSize + 1), &used);
    const auto encoded = [&](bool withWaiting) {
        RecordTables tables = before;
        if (withWaiting)
            for (const Entry &entry : entries)
                insertResults(tables, entry.results.speedLevel, entry.results.rec1, entry.results.rec2);
        for (const MatchResults &match : results)
            insertResults(tables, match.speedLevel, match.rec1, match.rec2);
        return encodeRecordTables(tables);
    };

    // The way of writing first: nothing is copied for a rewrite that cannot be.
    Temporary temporary = makeReplacement(file);
    if (!temporary.fd.valid() && old.size() > MaxRestorableSize)
        return failed(EFBIG);
    SaveStatus status;
    // What the reader could not use would be gone with the rewrite: the old
    // bytes are kept first.
    if (file.st.st_size > used) {
        QString reason;
        status.damagedCopy =
            keepDamagedCopy(file, old, store.valid() ? store.folder.get() : -1, store.path, reason);
        if (status.damagedCopy.isEmpty()) {
            if (temporary.fd.valid())
                dropTemporary(file, temporary);
            return notSaved(
                QStringLiteral("the file is damaged, and a copy of it could not be kept (%1)").arg(reason));
        }
    }
    removeLeftovers(file, spared);

    // Entries that name this save and could not be named back would be taken
    // as in once it is done: such a save writes nothing (its file stays, and
    // a later game settles them as not in).
    bool stuck = false;
    if (temporary.fd.valid()) {
        const bool carried =
            !entries.empty() && nameCarrier(store, entries, 'r' + temporary.name.right(6), stuck);
        if (stuck)
            return failed(EIO);
        const ReplaceResult replaced = replaceWith(file, temporary, encoded(carried));
        if (replaced.outcome != Replace::NotDone) {
            if (carried)
                dropWaiting(store, entries);
            status.saved = true;
            if (replaced.outcome == Replace::SavedUnsure)
                status.unsure = systemReason(replaced.error ? replaced.error : EIO);
            return status;
        }
        // Not in: the entries wait on, and then the new file goes.
        if (carried && !waitAgain(store, entries))
            return failed(replaced.error); // the new file stays, named by what is not in
        dropTemporary(file, temporary);
    }

    Journal journal = store.valid() ? startJournal(store, key) : Journal();
    bool carried = journal.fd.valid() && !entries.empty() &&
                   nameCarrier(store, entries, 'j' + journal.name.right(6), stuck);
    if (stuck)
        return failed(EIO); // the journal stays, empty: what it names is not in
    QByteArray bytes = encoded(carried);
    if (journal.fd.valid() && !writeJournal(journal, file.st, old, bytes)) {
        const int error = errno;
        if (carried && !waitAgain(store, entries))
            return failed(error); // the journal stays, naming what is not in
        dropJournal(store, std::exchange(journal, Journal()));
        if (std::exchange(carried, false))
            bytes = encoded(false);
    }
    const SaveStatus inPlace = writeInPlace(file.fd.get(), old, bytes);
    status.saved = inPlace.saved;
    status.reason = inPlace.reason;
    if (status && carried)
        dropWaiting(store, entries);
    else if (carried && !waitAgain(store, entries))
        return status; // the journal stays, naming what is not in
    if (journal.fd.valid())
        dropJournal(store, journal);

    // A save that made the file and then failed leaves no file behind.
    if (!status && file.created) {
        struct stat named;
        if (::fstatat(file.at.folder.get(), file.at.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, file.st))
            ::unlinkat(file.at.folder.get(), file.at.name.constData(), 0);
    }
    return status;
}

} // namespace

RecordsRead readRecords(const QString &path, int waitMs)
{
    RecordsRead read;
    const Descriptor fd = openForReading(path, waitMs, read.refused);
    // One byte more than the reader can use is enough to see that there is more.
    if (fd.valid() && !readFrom(fd.get(), MaxRecordsFileSize + 1, read.bytes))
        read.bytes.clear();
    return read;
}

QByteArray readRecordsFile(const QString &path)
{
    return readRecords(path).bytes;
}

RecordTables LoadRecordTables(const QString &path)
{
    return decodeRecordTables(readRecordsFile(path));
}

SaveOutcome saveWithWaiting(const QList<MatchResults> &results, const QString &path, const QString &storePath,
                            int waitMs)
{
    ignoreFileSizeSignal();
    SaveOutcome outcome;
    Store store = storePath.isEmpty() ? Store() : openStore(storePath, false);
    // Nothing to save but what may wait, and nothing waits (the usual Stop).
    if (results.isEmpty() && !hasWaiting(store, recordsKey(path))) {
        outcome.status = saved();
        return outcome;
    }
    outcome.status = save(results, path, waitMs, store, outcome.setAside);
    if (outcome.status || results.isEmpty() || storePath.isEmpty())
        return outcome;
    if (!store.valid()) {
        if (makePrivateFolder(storePath))
            store = openStore(storePath, false);
        else
            store.refused = systemReason(errno);
    }
    if (!store.valid()) {
        outcome.notKept = store.refused;
        return outcome;
    }
    for (const MatchResults &match : results) {
        if (!keepWaiting(store, recordsKey(path), match, outcome.notKept))
            return outcome;
    }
    outcome.keptIn = store.path;
    return outcome;
}

SaveStatus saveResults(const QList<MatchResults> &results, const QString &path, int waitMs)
{
    return saveWithWaiting(results, path, {}, waitMs).status;
}

SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel, const QString &path)
{
    return saveResults({MatchResults{rec1, rec2, speedLevel}}, path);
}

} // namespace kemlot
