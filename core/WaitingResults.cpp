// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/WaitingResults.h"

#include "core/FileIO.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

namespace {

// An entry: "e.", the records key's hash, the time its match ended (12 hex
// digits of milliseconds) and 8 of chance. Paths and names are bytes of any
// value, so they are hex.
constexpr char EntryHeader[] = "kemlot waiting result 1\n";
constexpr qsizetype MaxEntrySize = 64 * 1024;
constexpr char KeptPrefix[] = "t.";

// The build before's file: a header line, then a line a match: the records
// file's absolute path, the speed, each player's name and points.
constexpr char OldFileName[] = "unsaved-results";
constexpr char OldHeader[] = "kemlot unsaved results 1";

// Eight hex digits keep names short but leave only 32 bits, so two records files can share them. A
// match of names is therefore only a first sieve; the whole key inside the entry decides.
QByteArray keyHash(const QByteArray &key)
{
    return QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(8);
}

// The dash stands for no bytes and cannot be mistaken for a value, since toHex writes only digits
// and a to f.
QByteArray hexOrDash(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArrayLiteral("-") : bytes.toHex();
}

QByteArray fromHexOrDash(const QByteArray &hex)
{
    return hex == "-" ? QByteArray() : QByteArray::fromHex(hex);
}

bool parseEntry(const QByteArray &text, QByteArray &key, MatchResults &m)
{
    return text.startsWith(EntryHeader) && text.endsWith('\n') &&
           parseMatchLine(text.mid(qsizetype(sizeof EntryHeader - 1)).chopped(1), key, m);
}

// A name of the store's goes aside under another one, kept; told where given.
void putAside(const Store &store, const QByteArray &name, const QByteArray &prefix, QStringList *told)
{
    const QByteArray aside = prefix + name;
    if (::renameat2(store.folder.get(), name.constData(), store.folder.get(), aside.constData(),
                    RENAME_NOREPLACE) == 0 &&
        told)
        *told << store.path + QLatin1Char('/') + QFile::decodeName(aside);
}

// Writes an entry whole under a temporary name and gives it its own; an
// entry of that name there already is kept as it is.
bool writeEntry(int folder, const QByteArray &name, const QByteArray &text)
{
    NewFile temporary = makeTemporaryAt(folder, KeptPrefix);
    if (!temporary.valid())
        return false;
    const char *made = temporary.name.constData();
    if (writeSynced(temporary.fd.get(), text) && temporary.fd.close() == 0 &&
        (::renameat2(folder, made, folder, name.constData(), RENAME_NOREPLACE) == 0 || errno == EEXIST)) {
        ::unlinkat(folder, made, 0); // there only where the entry was
        return true;
    }
    const int error = errno ? errno : EIO;
    ::unlinkat(folder, made, 0);
    errno = error;
    return false;
}

bool takeEntry(const Store &store, const QByteArray &name, const QByteArrayList &keys,
               std::vector<Entry> &taken, QStringList &told)
{
    Entry entry;
    entry.name = name;
    const Opened opened = openOwn(store.folder.get(), name, entry.fd);
    if (opened == Opened::Held || opened == Opened::Gone)
        return false;
    QByteArray text, entryKey;
    if (opened == Opened::Foreign || !readFrom(entry.fd.get(), MaxEntrySize + 1, text) ||
        text.size() > MaxEntrySize || !parseEntry(text, entryKey, entry.results)) {
        putAside(store, name, "damaged.", &told);
        return false;
    }
    if (!keys.contains(entryKey)) // another file's of the same hash
        return false;
    entry.endedMs = name.mid(11, 12).toLongLong(nullptr, 16);
    taken.push_back(std::move(entry));
    return true;
}

} // namespace

QByteArray matchLine(const QByteArray &key, const MatchResults &m)
{
    return QByteArrayList{hexOrDash(key),         QByteArray::number(m.speedLevel),
                          hexOrDash(m.rec1.Name), QByteArray::number(m.rec1.Points),
                          hexOrDash(m.rec2.Name), QByteArray::number(m.rec2.Points)}
        .join(' ');
}

bool parseMatchLine(const QByteArray &line, QByteArray &key, MatchResults &m)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 6)
        return false;
    bool ok[3] = {};
    key = fromHexOrDash(fields[0]);
    m.speedLevel = fields[1].toInt(&ok[0]);
    m.rec1 = {fromHexOrDash(fields[2]), fields[3].toInt(&ok[1])};
    m.rec2 = {fromHexOrDash(fields[4]), fields[5].toInt(&ok[2])};
    return ok[0] && ok[1] && ok[2] && !key.isEmpty() && m.speedLevel >= 1 && m.speedLevel <= SpeedCount &&
           m.rec1.Name.size() <= MaxNameLength && m.rec2.Name.size() <= MaxNameLength;
}

Store openStore(const QString &folder, bool make)
{
    Store store;
    store.path = folder;
    const Reached reached = reachPath(QFile::encodeName(folder), make);
    if (!reached.ok()) {
        store.refused = reached.refused;
        return store;
    }
    const int parent = reached.folder.get();
    const char *name = reached.name.constData();
    if (make && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        store.refused = systemReason(errno);
        return store;
    }
    store.folder.reset(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!store.folder.valid()) {
        if (errno != ENOENT)
            store.refused = systemReason(errno);
        return store;
    }
    // Results of the player's go only where nobody else may put or take one.
    struct stat st;
    if (::fstat(store.folder.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) ||
        othersMayWrite(parent)) {
        store.folder.reset();
        store.refused = QStringLiteral("%1 is not the player's own folder, or others may write it or the "
                                       "folder it is in")
                            .arg(folder);
    }
    return store;
}

QByteArrayList recordsKeys(const QString &records)
{
    const QByteArray path = QFile::encodeName(records);
    QByteArrayList keys;
    if (const Reached at = reachPath(path); at.ok())
        keys << identityOf(at.folder.get()) + '/' + at.name;
    const Descriptor start(::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QByteArrayList parts = path.split('/');
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArrayLiteral("."));
    return keys << identityOf(start.get()) + "//" + parts.join('/');
}

QByteArray recordsKey(const QString &records)
{
    return recordsKeys(records).first();
}

QByteArray entryStart(const QByteArray &key, char kind)
{
    return kind + ('.' + keyHash(key)) + '.';
}

QByteArray entryName(const QByteArray &key, char kind, qint64 endedMs, const QByteArray &chance)
{
    return entryStart(key, kind) + QByteArray::number(endedMs, 16).rightJustified(12, '0') + chance;
}

bool keepAs(const Store &store, const QByteArray &name, const QByteArray &key, const MatchResults &results)
{
    return writeEntry(store.folder.get(), name, EntryHeader + matchLine(key, results) + '\n');
}

QByteArray journalStart(const QByteArray &key)
{
    return "c." + keyHash(key) + '.';
}

bool keepWaiting(const Store &store, const QByteArray &key, const MatchResults &results, QString &reason)
{
    errno = 0;
    if (!keepAs(store,
                entryName(key, 'e', QDateTime::currentMSecsSinceEpoch(),
                          QByteArray::number(QRandomGenerator::system()->generate() | 0x10000000u, 16)),
                key, results)) {
        reason = systemReason(errno ? errno : EIO);
        return false;
    }
    syncFolder(store.folder.get()); // the entry is there either way: the next save takes it
    return true;
}

std::vector<Entry> takeWaiting(const Store &store, const QByteArrayList &names, const QByteArrayList &keys,
                               QStringList &told, char kind)
{
    std::vector<Entry> taken;
    QByteArrayList mine;
    std::copy_if(names.begin(), names.end(), std::back_inserter(mine), [&](const QByteArray &name) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](const QByteArray &key) { return name.startsWith(entryStart(key, kind)); });
    });
    // In the order the matches ended: the time follows the key's hash.
    std::sort(mine.begin(), mine.end(),
              [](const QByteArray &a, const QByteArray &b) { return a.mid(11) < b.mid(11); });
    for (const QByteArray &name : mine)
        takeEntry(store, name, keys, taken, told);
    removeLeftovers(store.folder.get(), names, KeptPrefix); // of games killed while they kept results
    return taken;
}

void dropWaiting(const Store &store, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries)
        ::unlinkat(store.folder.get(), entry.name.constData(), 0);
    if (!entries.empty())
        syncFolder(store.folder.get());
}

const std::vector<Entry> &setAsideWaiting(const Store &store, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries)
        ::renameat2(store.folder.get(), entry.name.constData(), store.folder.get(),
                    ('u' + entry.name.mid(1)).constData(), RENAME_NOREPLACE);
    if (!entries.empty())
        syncFolder(store.folder.get());
    return entries;
}

bool takeOldWaitingFile(const Store &store, QStringList &told)
{
    const int folder = store.folder.get();
    Descriptor fd;
    switch (openOwn(folder, OldFileName, fd)) {
    case Opened::Gone:
        return true;
    case Opened::Held:
        return false;
    case Opened::Foreign:
        putAside(store, OldFileName, "damaged.", &told);
        return true;
    case Opened::Ours:
        break;
    }
    QByteArray text;
    bool damaged = !readFrom(fd.get(), MaxEntrySize + 1, text) || text.size() > MaxEntrySize;
    QList<QByteArray> lines = text.split('\n');
    if (damaged || lines.takeFirst() != OldHeader) {
        damaged = true;
        lines.clear();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QByteArray path;
        MatchResults m;
        if (!parseMatchLine(lines[i], path, m) || !path.startsWith('/')) {
            damaged = true; // kept aside whole, with the matches that did go
            continue;
        }
        // The same name each time, so that a game killed half way through
        // makes none of them twice.
        const QByteArray key = recordsKey(QFile::decodeName(path));
        const QByteArray chance =
            QCryptographicHash::hash(text + QByteArray::number(i), QCryptographicHash::Sha1).toHex().left(8);
        if (!keepAs(store, entryName(key, 'e', 0, chance), key, m)) // when it ended is not known
            return false;                                           // the file stays, for a later save
    }
    if (!syncFolder(folder))
        return false;
    if (damaged)
        putAside(store, OldFileName, "damaged.", &told);
    else
        ::unlinkat(folder, OldFileName, 0);
    ::unlinkat(folder, "unsaved-results.lock", 0); // its games' turns
    syncFolder(folder);
    return true;
}

} // namespace kemlot
