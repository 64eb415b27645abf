// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Journal.h"

#include "core/FileCalls.h"
#include "core/RecordsFormat.h"
#include "core/RecordsWrite.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kemlot {

namespace {

// A header line, a line of fields (the key, the way, the two identities,
// the new file's name, the two sizes and the carried entries' names), then
// the old bytes and the new ones.
constexpr char JournalHeader[] = "kemlot journal 1\n";
constexpr qsizetype MaxJournalSize = MaxRestorableSize + MaxRecordsFileSize + 64 * 1024;

QByteArray fieldsOf(const QByteArray &key, const JournalText &j)
{
    return QByteArrayList{key.toHex(),
                          j.way == JournalText::Way::Replace ? "replace" : "in-place",
                          j.records,
                          j.written,
                          j.temporary.isEmpty() ? "-" : j.temporary.toHex(),
                          QByteArray::number(j.old.size()),
                          QByteArray::number(j.bytes.size())}
               .join(' ') +
           (j.entries.isEmpty() ? QByteArray() : ' ' + j.entries.join(' ')) + '\n';
}

bool parseJournal(const QByteArray &text, const QByteArray &key, JournalText &j)
{
    const qsizetype start = qsizetype(sizeof JournalHeader - 1), end = text.indexOf('\n', start);
    const QByteArrayList fields = text.mid(start, end - start).split(' ');
    if (!text.startsWith(JournalHeader) || end < 0 || fields.size() < 7 ||
        QByteArray::fromHex(fields[0]) != key)
        return false;
    j.way = fields[1] == "replace" ? JournalText::Way::Replace : JournalText::Way::InPlace;
    j.records = fields[2];
    j.written = fields[3];
    j.temporary = fields[4] == "-" ? QByteArray() : QByteArray::fromHex(fields[4]);
    const qsizetype oldSize = fields[5].toLongLong(), newSize = fields[6].toLongLong();
    j.entries = fields.mid(7);
    const QByteArray body = text.mid(end + 1);
    if (oldSize < 0 || newSize < 0 || body.size() != oldSize + newSize)
        return false;
    j.old = body.left(oldSize);
    j.bytes = body.mid(oldSize);
    return true;
}

// Whether the bytes are the new ones written over the old from the start
// and stopped part way: the new ones up to some point, the old ones after.
bool tornBetween(const QByteArray &now, const QByteArray &old, const QByteArray &bytes)
{
    qsizetype k = 0;
    while (k < now.size() && k < bytes.size() && now[k] == bytes[k])
        ++k;
    return now.mid(k) == old.mid(k) && now.size() == std::max(k, old.size());
}

bool writeWhole(int fd, const QByteArray &bytes)
{
    return writeFrom(fd, bytes) && fileCalls().ftruncate(fd, off_t(bytes.size())) == 0 && syncFile(fd);
}

enum class Verdict { In, NotIn, NobodyKnows, FileReset, Unfinished };

Verdict decide(const JournalText &j, const LockedFile &file, const QByteArray &now)
{
    const QByteArray current = identityOf(file.fd.get());
    if (j.way == JournalText::Way::Replace) {
        if (current == j.written)
            return Verdict::In;
        if (current == j.records)
            return Verdict::NotIn;
    } else if (current == j.records) {
        if (now == j.bytes || (now.size() > j.bytes.size() && now == j.bytes + j.old.mid(j.bytes.size()))) {
            if (now.size() > j.bytes.size() &&
                fileCalls().ftruncate(file.fd.get(), off_t(j.bytes.size())) == 0)
                syncFile(file.fd.get()); // the tail a longer old file left
            return Verdict::In;
        }
        if (now == j.old)
            return Verdict::NotIn;
        if (tornBetween(now, j.old, j.bytes))
            return writeWhole(file.fd.get(), j.bytes) ? Verdict::In : Verdict::Unfinished;
    }
    const RecordTables tables = decodeRecordTables(now);
    if (reachableBySaves(decodeRecordTables(j.bytes), tables))
        return Verdict::NobodyKnows;
    if (reachableBySaves(decodeRecordTables(j.old), tables))
        return Verdict::NotIn;
    return Verdict::FileReset;
}

} // namespace

Journal writeJournal(const Store &store, const QByteArray &key, const JournalText &text)
{
    Journal journal;
    const int folder = store.folder.get();
    journal.fd = makeTemporaryAt(folder, journalStart(key), journal.name);
    if (!journal.valid())
        return journal;
    ::flock(journal.fd.get(), LOCK_EX | LOCK_NB);
    if (writeFrom(journal.fd.get(), JournalHeader + fieldsOf(key, text) + text.old + text.bytes) &&
        syncFile(journal.fd.get()) && syncFolder(folder))
        return journal;
    const int error = errno ? errno : EIO;
    dropJournal(store, journal);
    errno = error;
    return journal;
}

void dropJournal(const Store &store, Journal &journal)
{
    if (journal.valid())
        ::unlinkat(store.folder.get(), journal.name.constData(), 0);
    journal.fd.reset();
}

Settled settleJournals(const Store &store, const QByteArrayList &names, const QByteArray &key,
                       const LockedFile &file, bool tellable)
{
    Settled settled;
    const int folder = store.folder.get();
    for (const QByteArray &name : names) {
        Journal journal;
        journal.name = name;
        if (!isTemporaryName(name, journalStart(key)) || openOwn(folder, name, journal.fd) != Opened::Ours)
            continue; // another game's, alive; or not one of the game's
        QByteArray text, now;
        JournalText j;
        // One cut short was written before the records were touched: it
        // goes. One of another records file of the same hash is left.
        const QByteArray start = JournalHeader + key.toHex() + ' ';
        if (!readFrom(journal.fd.get(), MaxJournalSize + 1, text) ||
            (!text.startsWith(start) && !start.startsWith(text)))
            continue;
        if (!parseJournal(text, key, j)) {
            dropJournal(store, journal);
            continue;
        }
        if (!readFrom(file.fd.get(), MaxRestorableSize + 1, now)) {
            settled.error = errno ? errno : EIO;
            return settled;
        }
        const Verdict verdict = decide(j, file, now);
        if (verdict == Verdict::Unfinished) {
            settled.error = errno ? errno : EIO;
            return settled; // the journal is the only copy of the old bytes: it stays
        }
        if (verdict == Verdict::In) {
            dropWaiting(store, takeWaiting(store, j.entries, key, settled.told));
        } else if (!tellable && (verdict == Verdict::NobodyKnows || verdict == Verdict::FileReset)) {
            settled.held += j.entries;
            continue;
        } else if (verdict == Verdict::NobodyKnows || verdict == Verdict::FileReset) {
            const std::vector<Entry> entries = takeWaiting(store, j.entries, key, settled.told);
            for (const Entry &entry : entries)
                settled.undecided.append({entry.results, entry.endedMs, verdict == Verdict::FileReset});
            setAsideWaiting(store, entries);
        } else if (!j.temporary.isEmpty()) {
            // Not in: the new file, where it is still there, never took the records' place.
            Descriptor left(::openat(file.at.folder.get(), j.temporary.constData(),
                                     O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            if (left.valid() && identityOf(left.get()) == j.written)
                ::unlinkat(file.at.folder.get(), j.temporary.constData(), 0);
        }
        dropJournal(store, journal);
    }
    return settled;
}

} // namespace kemlot
