// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/WaitingResults.h"

#include "core/RecordsLock.h"
#include "core/RecordsWrite.h"
#include "core/UserFolders.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kemlot {

namespace {

// An entry: "e.", the records key's hash, the time its match ended and a
// little chance, then the save that carries it. Paths and names are bytes
// of any value, so they are hex.
constexpr char EntryHeader[] = "kemlot waiting result 1\n";
// A bound on what is read into memory; takeWaiting reads up to one byte more, so that a file over
// the limit shows itself by its size.
constexpr qsizetype MaxEntrySize = 64 * 1024;
// A temporary file younger than this may belong to a game that is still writing it, so takeWaiting
// leaves it alone.
constexpr qint64 LeftoverAgeSeconds = 10;

// Eight hex digits keep names short but leave only 32 bits, so two records files can share them. A
// match of names is therefore only a first sieve; the whole key inside the entry decides.
QByteArray keyHash(const QByteArray &key)
{
    return QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(8);
}

QByteArray entryStart(const QByteArray &key)
{
    return "e." + keyHash(key) + '.';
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

QByteArray entryText(const QByteArray &key, const MatchResults &m)
{
    return EntryHeader + hexOrDash(key) + ' ' + QByteArray::number(m.speedLevel) + ' ' +
           hexOrDash(m.rec1.Name) + ' ' + QByteArray::number(m.rec1.Points) + ' ' + hexOrDash(m.rec2.Name) +
           ' ' + QByteArray::number(m.rec2.Points) + '\n';
}

bool parseEntry(const QByteArray &text, QByteArray &key, MatchResults &m)
{
    // The closing newline is the proof that the last number is whole: without it, points of 120
    // cut to 12 would still parse.
    if (!text.startsWith(EntryHeader) || !text.endsWith('\n'))
        return false;
    // sizeof counts the header's terminating zero, which is not in the file, hence the one less.
    const QList<QByteArray> fields = text.mid(qsizetype(sizeof EntryHeader - 1)).chopped(1).split(' ');
    if (fields.size() != 6)
        return false;
    bool ok[3] = {};
    key = fromHexOrDash(fields[0]);
    m.speedLevel = fields[1].toInt(&ok[0]);
    m.rec1 = {fromHexOrDash(fields[2]), fields[3].toInt(&ok[1])};
    m.rec2 = {fromHexOrDash(fields[4]), fields[5].toInt(&ok[2])};
    // An overlong name makes the entry invalid and is not cut, so results come back exactly as
    // they were kept or not at all. key and m may already be partly filled when this says false.
    return ok[0] && ok[1] && ok[2] && !key.isEmpty() && m.speedLevel >= 1 && m.speedLevel <= SpeedCount &&
           m.rec1.Name.size() <= MaxNameLength && m.rec2.Name.size() <= MaxNameLength;
}

} // namespace

QByteArray journalStart(const QByteArray &key)
{
    return "j." + keyHash(key) + '.';
}

QByteArrayList namesIn(int folder)
{
    QByteArrayList names;
    // The folder may be held with O_PATH, which cannot be listed, so "." is opened from it for
    // reading. That also gives the listing its own position and a descriptor closedir may close
    // while the caller's stays open.
    DIR *entries = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entries)
        return names;
    while (const dirent *entry = ::readdir(entries))
        names.append(QByteArray(entry->d_name));
    ::closedir(entries);
    // readdir gives no order. Sorted, entries of one key come by the time in their names, which is
    // how takeWaiting and readWaiting get them in the order they were kept.
    std::sort(names.begin(), names.end());
    return names;
}

Opened openOwn(int folder, const QByteArray &name, Descriptor &fd)
{
    // O_NONBLOCK keeps the open from hanging on a pipe put under the name; the fstat below then
    // turns it away as no regular file.
    fd.reset(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st, named;
    if (!fd.valid())
        return errno == ENOENT ? Opened::Gone : Opened::Foreign;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return Opened::Foreign;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return Opened::Held;
    // Between the open and the lock, the lock's last holder may have renamed or unlinked the file.
    // The name is looked up again under the lock, and only if it still leads to the same file is
    // the entry ours.
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, st))
        return Opened::Gone; // another game took it and saved it meanwhile
    return Opened::Ours;
}

namespace {

// A name of the store's that is not what it should be goes aside, kept.
void setAside(const Store &store, const QByteArray &name, QStringList &told)
{
    // The new start no longer matches "e." or "j.", so later saves pass the file by. Where the
    // rename fails, nothing is told and the next save meets the file again.
    const QByteArray aside = "damaged." + name;
    if (::renameat(store.folder.get(), name.constData(), store.folder.get(), aside.constData()) == 0)
        told << store.path + QLatin1Char('/') + QFile::decodeName(aside);
}

// Only what follows the last dot is replaced, so the hash and the time stay and the entry keeps
// its place in the order.
QByteArray withCarrier(const QByteArray &name, const QByteArray &carrier)
{
    return name.left(name.lastIndexOf('.') + 1) + carrier;
}

} // namespace

QByteArray recordsKey(const QString &records)
{
    QByteArray path = QFile::encodeName(records);
    if (!path.startsWith('/')) {
        QByteArray here(PATH_MAX, Qt::Uninitialized);
        if (::getcwd(here.data(), std::size_t(here.size())))
            path = QByteArray(here.constData()) + '/' + path;
    }
    // The path is cleaned by its text alone, without following links or needing the file to exist:
    // "/a/../b//c/." becomes "/b/c", and a ".." at the root is dropped.
    QByteArrayList clean;
    for (const QByteArray &part : path.split('/')) {
        if (part == "..")
            clean.isEmpty() ? void() : clean.removeLast();
        else if (!part.isEmpty() && part != ".")
            clean.append(part);
    }
    return '/' + clean.join('/');
}

bool keepWaiting(const Store &store, const QByteArray &key, const MatchResults &results, QString &reason)
{
    const int folder = store.folder.get();
    QByteArray temporary;
    Descriptor fd = makeTemporaryAt(folder, "t.", temporary);
    // Twelve digits, padded with zeros, make the times sort as text just as they do as numbers.
    // The bit set in the random part keeps that at eight digits: 5 becomes 10000005.
    const QByteArray id =
        QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 16).rightJustified(12, '0') +
        QByteArray::number(QRandomGenerator::system()->generate() | 0x10000000u, 16);
    const QByteArray name = entryStart(key) + id + '.' + NoSave;
    const bool made = fd.valid();
    // The order matters: the bytes are synced before the entry name appears, so a name starting
    // with "e." never stands for a half-written file. The rename refuses to replace, so an entry
    // with the same name is not lost.
    if (made && writeFrom(fd.get(), entryText(key, results)) && syncFile(fd.get()) && fd.close() == 0 &&
        ::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0) {
        syncFolder(folder); // the entry is there either way: the next save takes it
        return true;
    }
    // Taken before the unlink below, which may change errno.
    reason = systemReason(errno ? errno : EIO);
    if (made)
        ::unlinkat(folder, temporary.constData(), 0);
    return false;
}

std::vector<Entry> takeWaiting(const Store &store, const QByteArrayList &names, const QByteArray &key,
                               QStringList &told)
{
    std::vector<Entry> taken;
    if (!store.valid())
        return taken;
    const int folder = store.folder.get();
    const QByteArray start = entryStart(key);
    const std::time_t old = std::time(nullptr) - LeftoverAgeSeconds;
    for (const QByteArray &name : names) {
        struct stat st;
        if (isTemporaryName(name, "t.")) { // a game killed while it kept results
            if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == ::geteuid() && st.st_mtime < old)
                ::unlinkat(folder, name.constData(), 0);
            continue;
        }
        if (!name.startsWith(start))
            continue;
        Entry entry;
        entry.name = name;
        const Opened opened = openOwn(folder, name, entry.fd);
        QByteArray text, entryKey;
        // Not damaged, only another game's or already dealt with, so it is neither set aside nor
        // told.
        if (opened == Opened::Held || opened == Opened::Gone)
            continue;
        if (opened == Opened::Foreign || !readFrom(entry.fd.get(), MaxEntrySize + 1, text) ||
            text.size() > MaxEntrySize || !parseEntry(text, entryKey, entry.results)) {
            setAside(store, name, told);
            continue;
        }
        if (entryKey == key) // and not another file's of the same hash
            taken.push_back(std::move(entry));
    }
    return taken;
}

// Only looks: no locks are taken and nothing is renamed, so entries held by a running game are
// listed too, and unreadable ones are skipped. Entries that already name a save are included.
QList<MatchResults> readWaiting(const QString &folder, const QString &records)
{
    QList<MatchResults> all;
    const Descriptor store(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!store.valid())
        return all;
    const QByteArray key = recordsKey(records);
    for (const QByteArray &name : namesIn(store.get())) {
        if (!name.startsWith(entryStart(key)))
            continue;
        const Descriptor fd(
            ::openat(store.get(), name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        QByteArray text, entryKey;
        MatchResults m;
        if (fd.valid() && readFrom(fd.get(), MaxEntrySize + 1, text) && parseEntry(text, entryKey, m) &&
            entryKey == key)
            all.append(m);
    }
    return all;
}

QByteArray carrierOf(const Entry &entry)
{
    return entry.name.mid(entry.name.lastIndexOf('.') + 1);
}

bool nameCarrier(const Store &store, Entry &entry, const QByteArray &carrier)
{
    const QByteArray renamed = withCarrier(entry.name, carrier);
    // Needed and not just a shortcut: a rename onto itself with RENAME_NOREPLACE fails because the
    // name exists.
    if (renamed == entry.name)
        return true;
    if (::renameat2(store.folder.get(), entry.name.constData(), store.folder.get(), renamed.constData(),
                    RENAME_NOREPLACE) != 0)
        return false;
    // Updated only after the rename, so the name stays the one on disk either way. The lock
    // belongs to the open file and not to its name, and so carries over.
    entry.name = renamed;
    return true;
}

bool nameCarrier(const Store &store, std::vector<Entry> &entries, const QByteArray &carrier, bool &stuck)
{
    stuck = false;
    std::size_t named = 0;
    while (named < entries.size() && nameCarrier(store, entries[named], carrier))
        ++named;
    if (named == entries.size() && syncFolder(store.folder.get()))
        return true;
    // Only those renamed are undone: if the second of three fails, named is 1 and just the first
    // goes back. If only the sync failed, all go back. The call stands before the "||" so that one
    // stuck entry does not keep the rest from being tried.
    for (std::size_t i = 0; i < named; ++i)
        stuck = !nameCarrier(store, entries[i], NoSave) || stuck;
    return false;
}

bool waitAgain(const Store &store, std::vector<Entry> &entries)
{
    bool all = true;
    for (Entry &entry : entries)
        all = nameCarrier(store, entry, NoSave) && all;
    // The sync comes first so that it runs even when a rename failed, for the sake of those that
    // worked.
    return syncFolder(store.folder.get()) && all;
}

// A journal alone counts as well, since it can mean a rewrite that was cut off. Only names are
// compared, so a true may also come from another records file with the same hash.
bool hasWaiting(const Store &store, const QByteArray &key)
{
    if (!store.valid())
        return false;
    const QByteArrayList names = namesIn(store.folder.get());
    return std::any_of(names.begin(), names.end(), [&](const QByteArray &name) {
        return name.startsWith(entryStart(key)) || name.startsWith(journalStart(key));
    });
}

// To be called only once the save is committed, as this removes the store's copy. The entries'
// descriptors stay open, so their locks last until the caller lets the entries go.
void dropWaiting(const Store &store, const std::vector<Entry> &entries)
{
    // Not synced: an entry a power cut brings back names a save that is in.
    for (const Entry &entry : entries)
        ::unlinkat(store.folder.get(), entry.name.constData(), 0);
}

} // namespace kemlot
