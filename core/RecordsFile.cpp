// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/RecordsFile.h"

#include "core/FileIO.h"
#include "core/Journal.h"
#include "core/RecordsFormat.h"
#include "core/WaitingResults.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

namespace {

QString refusedHardLink(const QByteArray &name)
{
    return QStringLiteral("%1 has another name (a hard link) in a folder other users can write; "
                          "the game leaves it alone")
        .arg(QFile::decodeName(name));
}

// The file the name stands for, opened as it is now: no link followed, no
// wait on a pipe, only a regular file, and not a second name in a folder
// others can write. Where it may not be used, refused says why.
Descriptor openRegular(const Reached &at, int flags, struct stat &st, QString &refused)
{
    Descriptor fd(
        ::openat(at.folder.get(), at.name.constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666));
    if (!fd.valid())
        refused = errno == ENOENT ? QString() : openReason(errno, at.path);
    else if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        refused = QStringLiteral("Not a regular file");
    else if (st.st_nlink > 1 && othersMayWrite(at.folder.get()))
        refused = refusedHardLink(at.path);
    else
        return fd;
    return Descriptor();
}

// A file the program makes in a folder its group shares is the group's
// too, whatever the umask: another member's game may write it next.
void shareWithFolderGroup(int fd, int folderFd)
{
    struct stat folder, st;
    if (::fstat(folderFd, &folder) != 0 || !(folder.st_mode & S_IWGRP) || ::fstat(fd, &st) != 0)
        return;
    if (st.st_gid != folder.st_gid && ::fchown(fd, uid_t(-1), folder.st_gid) != 0)
        return; // not a member: the folder's group could not write it anyway
    ::fchmod(fd, (st.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

SaveStatus failed(int error)
{
    return notSaved(systemReason(error ? error : EIO));
}

// The records file open for reading, locked for sharing for at most
// waitMs; invalid where there is none to read, with refused saying why
// where it may not be read at all.
Descriptor openForReading(const QString &path, int waitMs, QString &refused)
{
    refused.clear();
    const Reached records = reachPath(QFile::encodeName(path));
    struct stat st;
    // Nothing but a regular file is read, or even opened: a device may act
    // on an open. Any other file of that name reads as no file, unrefused.
    if (!records.ok())
        refused = records.refused;
    else if (::fstatat(records.folder.get(), records.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(st.st_mode))
        if (Descriptor fd = openRegular(records, O_RDONLY, st, refused); fd.valid()) {
            // A save that rewrites this file in place holds it meanwhile.
            // One that replaces it leaves this one whole. A save that holds
            // the file for longer than the wait is a stopped game, or a lock
            // of somebody's: what is there is read.
            lockWithin(fd.get(), LOCK_SH, waitMs);
            return fd;
        }
    return Descriptor();
}

// The records file, open and locked for a save: the lock is on the very
// file the path names (a rename by another game replaces the file, and a
// lock on the one it replaced would guard nothing).
struct LockedFile
{
    Reached at;
    Descriptor fd;
    struct stat st = {};
    bool created = false; // there was no file; this save made it
};

// Opens the file the name stands for now (makes it where missing), only a
// regular file that may be written; again, where another game made it
// meanwhile.
enum class Opening { Opened, Again, Refused };
Opening openToSave(LockedFile &file, SaveStatus &refusal)
{
    const int folder = file.at.folder.get();
    const char *name = file.at.name.constData();
    file.created = false;
    struct stat named;
    const bool there = ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && errno != ENOENT) {
        refusal = failed(errno);
        return Opening::Refused;
    }
    // Nothing but a regular file is opened: a device may act on an open.
    if (there && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode) && !S_ISLNK(named.st_mode)) {
        refusal = notSaved(QStringLiteral("Not a regular file"));
        return Opening::Refused;
    }
    QString refused;
    file.fd = openRegular(file.at, O_RDWR, file.st, refused);
    if (!file.fd.valid() && refused.isEmpty()) { // none there: made
        file.fd.reset(::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!file.fd.valid() && errno == EEXIST)
            return Opening::Again; // another game made it meanwhile
        file.created = file.fd.valid() && ::fstat(file.fd.get(), &file.st) == 0;
        if (file.created)
            shareWithFolderGroup(file.fd.get(), folder);
        else
            refused = openReason(errno, file.at.path);
    }
    // Root passes every permission check; the file's own bits still say
    // whether its owner wants it written.
    if (file.fd.valid() && !(file.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        refused = systemReason(EACCES);
    refusal = notSaved(refused);
    return refused.isEmpty() ? Opening::Opened : Opening::Refused;
}

// Opens the file (makes it where missing) and locks it, waiting at most
// waitMs for another game; a file put in place of the one waited for is
// noticed, and the new one is locked instead.
SaveStatus lockForSave(const QString &path, LockedFile &file, int waitMs)
{
    file.at = reachPath(QFile::encodeName(path));
    if (!file.at.ok())
        return notSaved(file.at.refused);
    SaveStatus inUse = notSaved(QStringLiteral("Another program holds a lock on the file"));
    inUse.inUse = true;

    QElapsedTimer waited;
    waited.start();
    for (;; ::usleep(2000)) {
        SaveStatus refusal;
        const Opening opened = openToSave(file, refusal);
        if (opened == Opening::Refused)
            return refusal;
        // The lock, waited for a little at a time. Another game may put a
        // new file in this one's place, or remove it, meanwhile, also just
        // before this one gets the lock: the lock then guards nothing, and
        // the file the name stands for now is the one.
        while (opened == Opening::Opened) {
            const qint64 left = waitMs - waited.elapsed();
            const bool locked = lockWithin(file.fd.get(), LOCK_EX, std::clamp<qint64>(left, 0, 20));
            if (!locked && errno != EWOULDBLOCK)
                return failed(errno);
            if (!stillNamed(file.at.folder.get(), file.at.name, file.st) ||
                ::fstat(file.fd.get(), &file.st) != 0 || file.st.st_nlink == 0)
                break;
            if (locked)
                return saved();
            if (left <= 0)
                return inUse;
        }
        if (waited.elapsed() >= waitMs)
            return inUse;
    }
}

// A copy of the bytes as a new file of that name in the folder, never over
// one that is there, unless that one is the player's and holds the same
// bytes: a copy made before.
bool keepCopy(int folder, const QByteArray &name, const QByteArray &bytes, mode_t mode)
{
    Descriptor fd(
        ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.valid()) {
        if (errno != EEXIST)
            return false;
        QByteArray there;
        if (openOwn(folder, name, fd) == Opened::Ours && readFrom(fd.get(), bytes.size() + 1, there) &&
            there == bytes)
            return true;
        errno = EEXIST; // another file has that name
        return false;
    }
    if (writeSynced(fd.get(), bytes) && fd.close() == 0)
        return true;
    const int error = errno;
    ::unlinkat(folder, name.constData(), 0); // the half copy just made
    errno = error;
    return false;
}

// The start of a save's temporary files' names beside the records file:
// hidden, and marked as the game's, so that no player's own file ever
// looks like one. Six letters or digits follow.
QByteArray temporaryPrefix(const QByteArray &records)
{
    return '.' + records + ".kemlot-save-";
}

// A new file beside the records, made to take their place: the old file's
// owner, group and mode. Invalid, with errno, where the folder takes none.
using Temporary = NewFile;
Temporary makeReplacement(const LockedFile &file)
{
    // A rename would part the file from its other names.
    if (file.st.st_nlink > 1) {
        errno = EMLINK;
        return Temporary();
    }
    const int folder = file.at.folder.get();
    Temporary temporary = makeTemporaryAt(folder, temporaryPrefix(file.at.name));
    if (!temporary.valid())
        return temporary;
    // The same owner and group as the old file: a group-shared file stays
    // shared. Where they cannot be kept, the file is written in place.
    const struct stat &old = file.st;
    const uid_t owner = old.st_uid == ::geteuid() ? uid_t(-1) : old.st_uid;
    const gid_t group = old.st_gid == ::getegid() ? gid_t(-1) : old.st_gid;
    if (((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(temporary.fd.get(), owner, group) != 0) ||
        ::fchmod(temporary.fd.get(), old.st_mode & 07777) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.name.constData(), 0);
        temporary.fd.reset();
        errno = error;
    }
    return temporary;
}

// How putting it in the records' place went: done; done, but the folder's
// sync failed, so that the rename may not yet be on the disk; or not done.
enum class Replace { Saved, SavedUnsure, NotDone };
struct ReplaceResult
{
    Replace outcome;
    int error = 0;
};
ReplaceResult putInPlace(const LockedFile &file, Temporary &temporary)
{
    const int folder = file.at.folder.get();
    if (temporary.fd.close() != 0 ||
        fileCalls().renameat(folder, temporary.name.constData(), folder, file.at.name.constData()) != 0)
        return {Replace::NotDone, errno};
    // The rename itself reaches the disk with the folder.
    if (!syncFolder(folder))
        return {Replace::SavedUnsure, errno};
    return {Replace::Saved};
}

// Rewrites the file through its own inode, so that it keeps its owner,
// mode and hard links. If writing, syncing or cutting it to its new length
// fails, the old bytes go back and the file gets its old length again;
// restored says whether they reached the disk.
SaveStatus writeInPlace(int fd, const QByteArray &old, const QByteArray &bytes, bool &restored)
{
    restored = true;
    if (old.size() > MaxRestorableSize)
        return failed(EFBIG);
    qsizetype written = 0;
    bool cut = false;
    const auto shorten = [&] {
        cut = true;
        return fileCalls().ftruncate(fd, off_t(bytes.size())) == 0;
    };
    if (writeFrom(fd, bytes, &written) && syncFile(fd) && (bytes.size() >= old.size() || shorten()) &&
        syncFile(fd))
        return saved();

    // What the new bytes covered goes back, all of it once the file was cut;
    // then the old length, where it changed.
    const int error = errno;
    const qsizetype covered = cut ? old.size() : std::min(written, old.size());
    bool back = writeFrom(fd, QByteArrayView(old).first(covered));
    if (cut || written > old.size())
        back = fileCalls().ftruncate(fd, off_t(old.size())) == 0 && back;
    restored = syncFile(fd) && back; // the old bytes are what the file reads back either way
    SaveStatus status = failed(error);
    if (!back)
        status.reason += QStringLiteral("; the old records could not be written back whole");
    return status;
}

// Copies the start of a damaged file (its first bytes, a little more than
// the reader ever takes) beside it, named for its content
// ("stat.stt.damaged-5f3a9c01e2b4d678"), or, where the folder takes no new
// file, into the private folder given. A copy of the same bytes made
// before is not made again. The copy's absolute path; empty, with the
// reason, where it could be made nowhere.
QString keepDamagedCopy(const LockedFile &file, const QByteArray &old, int privateFolder,
                        const QString &privatePath, QString &reason)
{
    const QByteArray bytes = old.left(DamagedCopySize);
    const QByteArray base = file.at.name + ".damaged-" +
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
    // Beside the file, readable as the file was; else private to the player.
    if (keepCopy(file.at.folder.get(), base, bytes, file.st.st_mode & 0666))
        return QFile::decodeName(file.at.path.left(file.at.path.lastIndexOf('/') + 1) + base);
    reason = systemReason(errno);
    if (privateFolder >= 0 && keepCopy(privateFolder, base, bytes, 0600))
        return privatePath + QLatin1Char('/') + QFile::decodeName(base);
    return {};
}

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
        const Settled settled = settleJournals(store, names, key, file.fd.get(), telling == Telling::Told);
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
    if (!temporary.valid() && old.size() > MaxRestorableSize)
        return failed(EFBIG);
    SaveStatus status;
    // What the reader could not use would be gone with the rewrite: the old
    // bytes are kept first.
    if (used < readable.size()) {
        QString reason;
        status.damagedCopy =
            keepDamagedCopy(file, old, store.valid() ? store.folder.get() : -1, store.path, reason);
        if (status.damagedCopy.isEmpty()) {
            if (temporary.valid())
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

    if (temporary.valid()) {
        journalText.way = JournalText::Way::Replace;
        journalText.written = identityOf(temporary.fd.get());
        journalText.temporary = temporary.name;
        Journal journal;
        bool written = writeSynced(temporary.fd.get(), encoded());
        if (written && !entries.empty()) {
            struct stat records, own;
            // A journal in another file system names the new file only once its folder is synced.
            if (::fstat(folder, &records) != 0 || ::fstat(store.folder.get(), &own) != 0 ||
                records.st_dev != own.st_dev)
                written = syncFolder(folder);
            journal = written ? startJournal() : Journal();
            if (written && entries.empty()) // no journal: the results that wait, wait on
                written = fileCalls().ftruncate(temporary.fd.get(), 0) == 0 &&
                          writeSynced(temporary.fd.get(), encoded());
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
