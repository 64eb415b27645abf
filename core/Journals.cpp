// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Journals.h"

#include "core/FileCalls.h"
#include "core/FileIO.h"
#include "core/RecordsWrite.h"

#include <algorithm>

#include <sys/file.h>
#include <unistd.h>

namespace kemlot {

namespace {

// Keeps a journal in the store's folder for a rewrite in place of the records file, so that one
// cut short can be recognised and finished. startJournal makes the journal, writeJournal fills and
// syncs it, and dropJournal removes it. earlierSaves reads back the journals found in the folder,
// and settleJournal compares one with the file's present bytes to tell whether the rewrite went
// in. This rests on order: the journal must be whole on disk before the records file is touched.
constexpr char JournalHeader[] = "kemlot rewrite in place 1\n";

} // namespace

Journal startJournal(const Store &store, const QByteArray &key)
{
    Journal journal;
    journal.fd = makeTemporaryAt(store.folder.get(), journalStart(key), journal.name);
    // The lock belongs to the open descriptor, so it lasts until the journal is closed; it is
    // tried without waiting.
    if (journal.fd.valid())
        ::flock(journal.fd.get(), LOCK_EX | LOCK_NB);
    return journal;
}

bool writeJournal(Journal &journal, const struct stat &records, const QByteArray &old,
                  const QByteArray &bytes)
{
    // With 120 old bytes and 150 new ones, the line ends in "120 150". The sizes show where the
    // old text stops and whether the journal was cut short.
    const QByteArray head = JournalHeader + QByteArray::number(quint64(records.st_dev)) + ' ' +
                            QByteArray::number(quint64(records.st_ino)) + ' ' +
                            QByteArray::number(old.size()) + ' ' + QByteArray::number(bytes.size()) + '\n';
    return writeFrom(journal.fd.get(), head + old + bytes) && syncFile(journal.fd.get());
}

void dropJournal(const Store &store, const Journal &journal)
{
    ::unlinkat(store.folder.get(), journal.name.constData(), 0);
}

std::vector<std::pair<Journal, EarlierSave>> earlierSaves(const Store &store, const QByteArrayList &names,
                                                          const QByteArray &key)
{
    std::vector<std::pair<Journal, EarlierSave>> found;
    if (!store.valid())
        return found;
    const QByteArray start = journalStart(key);
    for (const QByteArray &name : names) {
        if (!isTemporaryName(name, start))
            continue;
        Journal journal;
        journal.name = name;
        if (openOwn(store.folder.get(), name, journal.fd) != Opened::Ours)
            continue;
        EarlierSave save;
        save.letters = name.right(6);
        QByteArray text;
        // Room for both texts at MaxRestorableSize and 4096 bytes for the head; a longer journal
        // is read only in part and fails the size check below.
        if (readFrom(journal.fd.get(), 2 * MaxRestorableSize + 4096, text) &&
            text.startsWith(JournalHeader)) {
            const qsizetype end = text.indexOf('\n', qsizetype(sizeof JournalHeader - 1));
            const QList<QByteArray> fields =
                text.mid(qsizetype(sizeof JournalHeader - 1), end - qsizetype(sizeof JournalHeader - 1))
                    .split(' ');
            bool ok[4] = {};
            // Without a second newline end is -1: the head itself was cut short, and whole stays
            // false.
            if (end > 0 && fields.size() == 4) {
                save.device = dev_t(fields[0].toULongLong(&ok[0]));
                save.inode = ino_t(fields[1].toULongLong(&ok[1]));
                const qsizetype oldSize = fields[2].toLongLong(&ok[2]);
                const qsizetype newSize = fields[3].toLongLong(&ok[3]);
                const QByteArray body = text.mid(end + 1);
                save.whole = ok[0] && ok[1] && ok[2] && ok[3] && oldSize >= 0 && newSize >= 0 &&
                             body.size() == oldSize + newSize;
                if (save.whole) {
                    save.old = body.left(oldSize);
                    save.bytes = body.mid(oldSize);
                }
            }
        }
        // Journals that are not whole are listed too, with their name and open descriptor;
        // settleJournal answers NotIn for them.
        found.emplace_back(std::move(journal), save);
    }
    return found;
}

Carried settleJournal(const EarlierSave &save, const LockedFile &file, const QByteArray &now)
{
    if (!save.whole)
        return Carried::NotIn; // the file is touched only once its journal is whole
    // The journal describes another file than the one open here, so comparing bytes would prove
    // nothing.
    if (save.device != file.st.st_dev || save.inode != file.st.st_ino)
        return Carried::AsTheTablesSay;
    const QByteArray &old = save.old, &bytes = save.bytes;
    // The second form is a finished write whose longer old tail was not yet cut off: old "abcdef"
    // and new "XYZ" leave "XYZdef", which is cut to 3 bytes.
    if (now == bytes || now == bytes + old.mid(bytes.size())) {
        if (now.size() > bytes.size() && fileCalls().ftruncate(file.fd.get(), off_t(bytes.size())) == 0)
            syncFile(file.fd.get());
        return Carried::In;
    }
    if (now == old)
        return Carried::NotIn;
    // k counts the leading bytes that are already new. Old "abcdef" and new "aXYZef", stopped
    // after three bytes, leave "aXYdef": k is 3, and the rest, "def", must equal the old text from
    // there.
    qsizetype k = 0;
    while (k < now.size() && k < bytes.size() && now[k] == bytes[k])
        ++k;
    if (now.mid(k) == old.mid(k) && now.size() == std::max(k, old.size())) {
        // Killed in the middle of the write: it is finished now.
        if (writeFrom(file.fd.get(), bytes) &&
            fileCalls().ftruncate(file.fd.get(), off_t(bytes.size())) == 0 && syncFile(file.fd.get()))
            return Carried::In;
        return Carried::NotIn;
    }
    // Neither text nor a mix of the two, so the file is left as it is.
    return Carried::AsTheTablesSay;
}

} // namespace kemlot
