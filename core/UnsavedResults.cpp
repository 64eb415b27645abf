// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/UnsavedResults.h"

#include "core/FileIO.h"
#include "core/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kemlot {

namespace {

// One line a match: the records file, the speed, then each player's name
// and points. Paths and names are bytes of any value, so they are hex.
constexpr char Header[] = "kemlot unsaved results 1";
// Games of one player that end at once take turns at the waiting file.
constexpr int WaitingLockMs = 1000;

QString recordsKey(const QString &records)
{
    return QDir::cleanPath(QFileInfo(records).absoluteFilePath());
}

QByteArray line(const WaitingResults &w)
{
    const MatchResults &m = w.results;
    return QFile::encodeName(w.records).toHex() + ' ' + QByteArray::number(m.speedLevel) + ' ' +
           (m.rec1.Name.isEmpty() ? "-" : m.rec1.Name.toHex()) + ' ' + QByteArray::number(m.rec1.Points) +
           ' ' + (m.rec2.Name.isEmpty() ? "-" : m.rec2.Name.toHex()) + ' ' +
           QByteArray::number(m.rec2.Points) + '\n';
}

bool parse(const QByteArray &text, WaitingResults &w)
{
    const QList<QByteArray> fields = text.trimmed().split(' ');
    if (fields.size() != 6)
        return false;
    bool ok[3] = {};
    const auto name = [](const QByteArray &hex) {
        return hex == "-" ? QByteArray() : QByteArray::fromHex(hex);
    };
    w.records = QFile::decodeName(QByteArray::fromHex(fields[0]));
    w.results.speedLevel = fields[1].toInt(&ok[0]);
    w.results.rec1 = {name(fields[2]).left(MaxNameLength), fields[3].toInt(&ok[1])};
    w.results.rec2 = {name(fields[4]).left(MaxNameLength), fields[5].toInt(&ok[2])};
    return ok[0] && ok[1] && ok[2] && !w.records.isEmpty() && w.results.speedLevel >= 1 &&
           w.results.speedLevel <= SpeedCount;
}

// Puts the new contents in the file's place whole: a new file beside it,
// private, synced, renamed over it, and the folder synced. No waiting
// results at all: the file goes.
bool writeWaiting(const QString &file, const QList<WaitingResults> &all, QString &reason)
{
    const QByteArray name = QFile::encodeName(file);
    if (all.isEmpty()) {
        if (::unlink(name.constData()) != 0 && errno != ENOENT) {
            reason = systemReason(errno);
            return false;
        }
        return true;
    }
    QByteArray bytes = QByteArray(Header) + '\n';
    for (const WaitingResults &w : all)
        bytes += line(w);
    QByteArray temporary = name + ".XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC)); // 0600
    if (!fd.valid()) {
        reason = systemReason(errno);
        return false;
    }
    bool placed = false;
    const auto removeUnplaced = qScopeGuard([&] {
        if (!placed)
            ::unlink(temporary.constData());
    });
    if (!writeFrom(fd.get(), bytes) || !syncFile(fd.get()) || fd.close() != 0 ||
        ::rename(temporary.constData(), name.constData()) != 0) {
        reason = systemReason(errno);
        return false;
    }
    placed = true;
    syncFolderOf(name); // the results are in the file either way
    return true;
}

} // namespace

QString unsavedResultsFile()
{
    return privateStateFolder() + QStringLiteral("/unsaved-results");
}

QList<WaitingResults> readWaiting(const QString &waitingFile)
{
    QList<WaitingResults> all;
    const Descriptor fd(
        ::open(QFile::encodeName(waitingFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    QByteArray bytes;
    if (!fd.valid() || !readFrom(fd.get(), 1 << 20, bytes))
        return all;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size() && lines.first() == Header; ++i) {
        WaitingResults w;
        if (parse(lines[i], w))
            all.append(w);
    }
    return all;
}

namespace {

// A records file's waiting results, and everybody else's.
struct Split
{
    QList<WaitingResults> all;
    QList<MatchResults> mine;
    QList<WaitingResults> others;
};

Split splitWaiting(const QString &waitingFile, const QString &key)
{
    Split split;
    split.all = readWaiting(waitingFile);
    for (const WaitingResults &w : split.all) {
        if (recordsKey(w.records) == key)
            split.mine.append(w.results);
        else
            split.others.append(w);
    }
    return split;
}

} // namespace

SaveOutcome saveWithWaiting(const QList<MatchResults> &results, const QString &records,
                            const QString &waitingFile, int waitMs)
{
    SaveOutcome outcome;
    const QString key = recordsKey(records);
    const QString folder = QFileInfo(waitingFile).absolutePath();
    // Nothing waits for this file (the usual case): a plain save, and the
    // player's folder is not touched unless the save fails.
    Split waiting = splitWaiting(waitingFile, key);
    Descriptor lock;
    const auto takeTurn = [&] {
        // In turns with this player's other games, so that a result one of
        // them saved is never saved again by another.
        if (!makePrivateFolder(folder))
            return false;
        lock.reset(::open(QFile::encodeName(waitingFile + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (lock.valid())
            lockWithin(lock.get(), LOCK_EX, WaitingLockMs);
        waiting = splitWaiting(waitingFile, key);
        return true;
    };
    if (!waiting.mine.isEmpty())
        takeTurn();
    if (waiting.mine.isEmpty() && results.isEmpty()) {
        outcome.status.saved = true;
        return outcome;
    }

    outcome.status = SaveResults(waiting.mine + results, records, waitMs);
    if (outcome.status) {
        if (!waiting.mine.isEmpty()) {
            QString reason;
            writeWaiting(waitingFile, waiting.others, reason);
        }
        return outcome;
    }
    if (results.isEmpty())
        return outcome; // those waiting stay where they are
    if (!lock.valid() && !takeTurn()) {
        outcome.notKept = systemReason(errno);
        return outcome;
    }
    QList<WaitingResults> all = waiting.all;
    for (const MatchResults &match : results)
        all.append({key, match});
    if (QString reason; !writeWaiting(waitingFile, all, reason))
        outcome.notKept = reason;
    else
        outcome.keptIn = waitingFile;
    return outcome;
}

} // namespace kemlot
