// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFile.h"

#include "core/FileCalls.h"
#include "core/FileIO.h"
#include "core/Journal.h"
#include "core/RecordsFormat.h"
#include "core/RecordsLock.h"
#include "core/RecordsWrite.h"
#include "core/WaitingResults.h"

#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

namespace {

// A folder of the records holds a handful of names; one holding many more
// is swept a part at every save.
constexpr int SweptNames = 512;

// The end of the session (a log-out sends SIGTERM, a closed terminal
// SIGHUP, Ctrl+C SIGINT) waits while a save runs, so that its match is
// saved or kept; outside a save it ends the program as it would have. A
// file-size limit below the records' size fails the write (EFBIG) rather
// than ending the game with the results nowhere.
volatile std::sig_atomic_t saving = 0, ended = 0;

void endNow(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onSessionEnd(int signal)
{
    ended = signal;
    if (!saving)
        endNow(signal);
}

struct SessionEndWaits
{
    SessionEndWaits()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            if (const auto was = std::signal(signal, onSessionEnd); was != SIG_DFL && was != onSessionEnd)
                std::signal(signal, was); // one the program has set aside stays so
        saving = 1;
    }
    ~SessionEndWaits()
    {
        saving = 0;
        if (ended)
            endNow(ended);
    }
};

bool hasWaiting(const Store &store, const QByteArrayList &keys)
{
    const QByteArrayList names =
        store.valid() ? namesIn(store.folder.get(), StoreNames, false) : QByteArrayList();
    return std::any_of(names.begin(), names.end(), [&](const QByteArray &name) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](const QByteArray &key) {
                               return name.startsWith(entryStart(key)) ||
                                      name.startsWith(entryStart(key, 'u')) ||
                                      name.startsWith(journalStart(key));
                           }) ||
               name == "unsaved-results";
    });
}

// The save itself, one straight path: settle what earlier saves left, take
// the waiting results, encode, write the journal, commit, drop.
SaveStatus save(const QList<MatchResults> &results, const QString &path, int waitMs, Telling telling,
                Store &store, const QString &storePath, SaveOutcome &outcome)
{
    LockedFile file;
    if (SaveStatus locked = lockForSave(path, file, waitMs); !locked)
        return locked;
    const QByteArrayList keys = recordsKeys(path);
    const QByteArray &key = keys.first();

    std::vector<Entry> entries;
    if (store.valid()) {
        const bool migrated = takeOldWaitingFile(store, outcome.setAside);
        bool whole = false;
        QByteArrayList names = namesIn(store.folder.get(), StoreNames, false, &whole);
        const Settled settled = settleJournals(store, names, key, file, telling == Telling::Told);
        outcome.setAside += settled.told;
        names += settled.made;
        for (const Entry &entry : takeWaiting(store, names, keys, outcome.setAside, 'u'))
            outcome.undecided.append({entry.results, entry.endedMs, entry.name});
        if (settled.error)
            return failed(settled.error);
        // Taken only where every journal that might carry them was seen.
        for (const QByteArray &name : settled.held)
            names.removeAll(name);
        if (migrated && whole)
            entries = takeWaiting(store, names, keys, outcome.setAside);
    }
    if (entries.empty() && results.isEmpty())
        return saved();

    QByteArray old;
    if (::fstat(file.fd.get(), &file.st) != 0 || !readFrom(file.fd.get(), MaxRestorableSize + 1, old))
        return failed(errno);
    qsizetype used = 0;
    const QByteArray readable = old.left(MaxRecordsFileSize + 1);
    const RecordTables before = decodeRecordTables(readable, &used);
    const auto encoded = [&] {
        RecordTables tables = before;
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
    if (used < readable.size()) {
        QString reason;
        status.damagedCopy =
            keepDamagedCopy(file, old, store.valid() ? store.folder.get() : -1, store.path, reason);
        if (status.damagedCopy.isEmpty()) {
            if (temporary.fd.valid())
                ::unlinkat(file.at.folder.get(), temporary.name.constData(), 0);
            return notSaved(
                QStringLiteral("the file is damaged, and a copy of it could not be kept (%1)").arg(reason));
        }
    }
    const int folder = file.at.folder.get();
    removeLeftovers(folder, namesIn(folder, SweptNames, true), temporaryPrefix(file.at.name));

    JournalText journalText;
    journalText.records = identityOf(file.fd.get());
    journalText.results = results;
    journalText.old = old;
    // The journal, where the save carries waiting results or rewrites in
    // place; where none can be written, the waiting results wait on.
    const auto startJournal = [&] {
        Journal journal;
        if (!store.valid())
            return journal;
        journalText.entries.clear();
        for (const Entry &entry : entries)
            journalText.entries << entry.name;
        journalText.bytes = encoded();
        journal = writeJournal(store, key, journalText);
        if (!journal.valid())
            entries.clear();
        return journal;
    };

    if (temporary.fd.valid()) {
        journalText.way = JournalText::Way::Replace;
        journalText.written = identityOf(temporary.fd.get());
        journalText.temporary = temporary.name;
        Journal journal;
        bool written = writeReplacement(temporary, encoded());
        if (written && !entries.empty()) {
            struct stat records, own;
            // A journal in another file system names the new file only once its folder is synced.
            if (::fstat(folder, &records) != 0 || ::fstat(store.folder.get(), &own) != 0 ||
                records.st_dev != own.st_dev)
                written = syncFolder(folder);
            journal = written ? startJournal() : Journal();
            if (written && entries.empty()) // no journal: the results that wait, wait on
                written = fileCalls().ftruncate(temporary.fd.get(), 0) == 0 &&
                          writeReplacement(temporary, encoded());
        }
        const ReplaceResult replaced =
            written ? putInPlace(file, temporary) : ReplaceResult{Replace::NotDone, errno};
        if (replaced.outcome == Replace::Saved) {
            dropWaiting(store, entries);
            dropJournal(store, journal);
        }
        if (replaced.outcome != Replace::NotDone) {
            // Where the rename may not be on the disk yet, the journal and
            // its entries stay for the next save to settle.
            status.saved = true;
            if (replaced.outcome == Replace::SavedUnsure)
                status.unsure = systemReason(replaced.error ? replaced.error : EIO);
            return status;
        }
        // Not in: the new file goes, then the journal; the file is written in place.
        ::unlinkat(folder, temporary.name.constData(), 0);
        dropJournal(store, journal);
        journalText =
            JournalText{JournalText::Way::InPlace, journalText.records, {}, {}, {}, results, old, {}};
    }

    journalText.way = JournalText::Way::InPlace;
    journalText.written = journalText.records;
    if (!store.valid() && !storePath.isEmpty())
        store = openStore(storePath, true); // every rewrite in place has its journal
    Journal journal = startJournal();
    bool restored = true;
    const SaveStatus inPlace = writeInPlace(file.fd.get(), old, encoded(), restored);
    status.saved = inPlace.saved;
    status.reason = inPlace.reason;
    if (status)
        dropWaiting(store, entries);
    if (status || restored)
        dropJournal(store, journal);
    else if (journal.valid())
        outcome.keptIn = store.path; // the journal keeps them: the next game decides by the file's bytes
    // A save that made the file and then failed leaves no file behind.
    if (!status && file.created && stillNamed(folder, file.at.name, file.st))
        ::unlinkat(folder, file.at.name.constData(), 0);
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

RecordTables LoadRecordTables(const QString &path)
{
    return decodeRecordTables(readRecords(path).bytes);
}

SaveOutcome saveWithWaiting(const QList<MatchResults> &results, const QString &path, const QString &storePath,
                            int waitMs, Telling telling)
{
    const SessionEndWaits waits;
    SaveOutcome outcome;
    Store store = storePath.isEmpty() ? Store() : openStore(storePath, false);
    // Nothing to save but what may wait, and nothing waits (the usual Stop).
    if (results.isEmpty()) {
        if (!hasWaiting(store, recordsKeys(path))) {
            outcome.status = saved();
            return outcome;
        }
    }
    outcome.status = save(results, path, waitMs, telling, store, storePath, outcome);
    if (outcome.status || results.isEmpty() || storePath.isEmpty() || !outcome.keptIn.isEmpty())
        return outcome;
    if (!store.valid())
        store = openStore(storePath, true);
    if (!store.valid()) {
        outcome.notKept = store.refused.isEmpty() ? systemReason(ENOENT) : store.refused;
        return outcome;
    }
    for (const MatchResults &match : results) {
        if (!keepWaiting(store, recordsKey(path), match, outcome.notKept))
            return outcome;
    }
    outcome.keptIn = store.path;
    return outcome;
}

void toldOf(const QString &storePath, const QList<UndecidedMatch> &matches)
{
    const Store store = openStore(storePath, false);
    for (const UndecidedMatch &match : matches)
        if (Descriptor fd; store.valid() && openOwn(store.folder.get(), match.entry, fd) == Opened::Ours)
            ::unlinkat(store.folder.get(), match.entry.constData(), 0);
}

SaveStatus SaveStat(const TScoreRec &rec1, const TScoreRec &rec2, int speedLevel, const QString &path)
{
    return saveWithWaiting({MatchResults{rec1, rec2, speedLevel}}, path, {}).status;
}

} // namespace kemlot
