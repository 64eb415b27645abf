// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Journal.h"

#include "core/RecordsFormat.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    QByteArray own;
    for (const MatchResults &m : j.results)
        own += matchLine(key, m) + '\n';
    return QByteArrayList{key.toHex(),
                          j.way == JournalText::Way::Replace ? "replace" : "in-place",
                          j.records,
                          j.written,
                          j.temporary.isEmpty() ? "-" : j.temporary.toHex(),
                          QByteArray::number(j.old.size()),
                          QByteArray::number(j.bytes.size())}
               .join(' ') +
           (j.entries.isEmpty() ? QByteArray() : ' ' + j.entries.join(' ')) + '\n' + own;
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
    if (oldSize < 0 || newSize < 0 || text.size() - end - 1 < oldSize + newSize)
        return false;
    const QByteArray body = text.right(oldSize + newSize);
    for (const QByteArray &line : text.mid(end + 1, text.size() - body.size() - end - 1).split('\n')) {
        QByteArray lineKey;
        MatchResults m;
        if (!line.isEmpty() && !(parseMatchLine(line, lineKey, m) && lineKey == key))
            return false;
        if (!line.isEmpty())
            j.results << m;
    }
    j.old = body.left(oldSize);
    j.bytes = body.mid(oldSize);
    return true;
}

// Whether every byte is the one or the other file's at its place: the new
// bytes written over the old and stopped part way, or the old ones being
// put back over the new.
bool mixOf(const QByteArray &now, const QByteArray &a, const QByteArray &b)
{
    if (now.size() < std::min(a.size(), b.size()) || now.size() > std::max(a.size(), b.size()))
        return false;
    for (qsizetype i = 0; i < now.size(); ++i)
        if ((i >= a.size() || now[i] != a[i]) && (i >= b.size() || now[i] != b[i]))
            return false;
    return true;
}

// Whether a table holds more of some result than the old tables do, of
// those the new bytes hold more of: part of what the save put in.
bool holdsSomeNew(const RecordTables &tables, const RecordTables &old, const RecordTables &bytes)
{
    for (int t = 0; t < TableCount; ++t) {
        const auto times = [&](const RecordTables &in, const TScoreRec &rec) {
            return std::count(in[t].begin(), in[t].begin() + StoredSlots, rec);
        };
        for (int s = 0; s < StoredSlots; ++s)
            if (times(bytes, bytes[t][s]) > times(old, bytes[t][s]) &&
                times(tables, bytes[t][s]) > times(old, bytes[t][s]))
                return true;
    }
    return false;
}

// Whether the tables could have come by later saves from the new bytes,
// or from a state that a rewrite in place cut part way leaves and that
// holds part of what it put in.
bool couldBeFromNew(const JournalText &j, const RecordTables &tables)
{
    const RecordTables old = decodeRecordTables(j.old), bytes = decodeRecordTables(j.bytes);
    if (reachableBySaves(bytes, tables))
        return true;
    for (qsizetype k = 4; j.way == JournalText::Way::InPlace && k < std::max(j.old.size(), j.bytes.size());
         k += 4)
        for (const QByteArray &cut : {j.bytes.left(k) + j.old.mid(k), j.old.left(k) + j.bytes.mid(k)})
            if (const RecordTables torn = decodeRecordTables(cut);
                holdsSomeNew(torn, old, bytes) && reachableBySaves(torn, tables))
                return true;
    return false;
}

bool writeWhole(int fd, const QByteArray &bytes)
{
    return writeFrom(fd, bytes) && fileCalls().ftruncate(fd, off_t(bytes.size())) == 0 && syncFile(fd);
}

enum class Verdict { In, NotIn, NobodyKnows, FileReset, Unfinished };

Verdict decide(const JournalText &j, int records, const QByteArray &now)
{
    const QByteArray current = identityOf(records);
    const auto known = [](const QByteArray &id) { return !id.isEmpty() && !id.endsWith(":0"); };
    if (j.way == JournalText::Way::Replace && known(current)) {
        if (current == j.written)
            return Verdict::In;
        if (current == j.records)
            return Verdict::NotIn;
    } else if (j.way == JournalText::Way::InPlace && !current.isEmpty() && current == j.records) {
        if (now == j.bytes || (now.size() > j.bytes.size() && now == j.bytes + j.old.mid(j.bytes.size()))) {
            if (now.size() > j.bytes.size() && fileCalls().ftruncate(records, off_t(j.bytes.size())) == 0)
                syncFile(records); // the tail a longer old file left
            return Verdict::In;
        }
        if (now == j.old)
            return Verdict::NotIn;
        if (mixOf(now, j.old, j.bytes)) // killed inside the write, or inside putting the old bytes back
            return writeWhole(records, j.bytes) ? Verdict::In : Verdict::Unfinished;
    }
    const RecordTables tables = decodeRecordTables(now);
    if (couldBeFromNew(j, tables))
        return Verdict::NobodyKnows;
    if (reachableBySaves(decodeRecordTables(j.old), tables))
        return Verdict::NotIn;
    return Verdict::FileReset;
}

} // namespace

Journal writeJournal(const Store &store, const QByteArray &key, const JournalText &text)
{
    const int folder = store.folder.get();
    Journal journal = makeTemporaryAt(folder, journalStart(key));
    if (!journal.valid())
        return journal;
    ::flock(journal.fd.get(), LOCK_EX | LOCK_NB);
    if (writeSynced(journal.fd.get(), JournalHeader + fieldsOf(key, text) + text.old + text.bytes) &&
        syncFolder(folder))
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

Settled settleJournals(const Store &store, const QByteArrayList &names, const QByteArray &key, int records,
                       bool tellable)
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
        if (!readFrom(records, MaxRestorableSize + 1, now)) {
            settled.error = errno ? errno : EIO;
            return settled;
        }
        const Verdict verdict = decide(j, records, now);
        if (verdict == Verdict::Unfinished) {
            settled.error = errno ? errno : EIO;
            return settled; // the journal is the only copy of the old bytes: it stays
        }
        const bool unknown = verdict == Verdict::NobodyKnows || verdict == Verdict::FileReset;
        if (unknown && !tellable) {
            settled.held += j.entries;
            continue;
        }
        if (verdict == Verdict::In)
            dropWaiting(store, takeWaiting(store, j.entries, {key}, settled.told));
        if (unknown) {
            const std::vector<Entry> carried = takeWaiting(store, j.entries, {key}, settled.told);
            for (const Entry &entry : setAsideWaiting(store, carried))
                settled.made << 'u' + entry.name.mid(1);
        }
        // The killed save's own matches: entries, named the same each time,
        // so that a game killed here makes none of them twice.
        struct stat st = {};
        ::fstat(journal.fd.get(), &st);
        for (qsizetype i = 0; i < j.results.size() && verdict != Verdict::In; ++i) {
            const QByteArray chance =
                QCryptographicHash::hash(name + ' ' + QByteArray::number(i), QCryptographicHash::Sha1)
                    .toHex()
                    .left(8);
            const QByteArray made = entryName(key, unknown ? 'u' : 'e', qint64(st.st_mtime) * 1000, chance);
            if (!keepAs(store, made, key, j.results[i])) {
                settled.error = errno ? errno : EIO;
                return settled; // the journal stays, the only place they are kept
            }
            settled.made << made;
        }
        if (verdict != Verdict::In && !syncFolder(folder)) {
            settled.error = errno ? errno : EIO;
            return settled;
        }
        dropJournal(store, journal);
    }
    return settled;
}

} // namespace kemlot
