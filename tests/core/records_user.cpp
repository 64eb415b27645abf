// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One game's use of a shared records file, as its own process, for the
// tests of games saving at once:
//   records_user save PATH START_MS ID SPEED [--as UID:GID[:GROUP]]
//       at START_MS (milliseconds since the epoch) saves the results
//       "s<ID>+" (500 + ID points) and "s<ID>-" (100 + ID) at SPEED;
//       exits 0 when saved, 1 (with the reason) when not.
//   records_user read PATH START_MS UNTIL_MS [--as ...]
//       from START_MS to UNTIL_MS reads the file over and over as the
//       windows do; exits 0 when every read was a whole file, 1 when not.
//   records_user load PATH [--as ...]
//       reads the file once as the records window does; exits 1, with the
//       reason, where the file may not be read, else 0.
//   records_user finish PATH STORE NAME1 POINTS1 NAME2 POINTS2 SPEED [--as ...]
//       ends a match as the game does: saves its results with those that
//       wait in STORE; says "saved", "kept in FOLDER" or "lost: REASON",
//       and each waiting match it cannot place ("cannot know: NAME1
//       POINTS1 NAME2 POINTS2 SPEED"); exits 0, 3 or 1.
//   records_user stop PATH STORE [--as ...]
//       what Stop and the program's end do: one short try to save the
//       results that wait; exits 0 when nothing waits any more.
//   records_user hold PATH MS [--as ...]
//       takes a shared lock on the file, as anybody who may read it can,
//       says "held" on standard output, and keeps it for MS milliseconds.
//   records_user rival PATH NAME1 POINTS1 NAME2 POINTS2 SPEED MS [--as ...]
//       another game that takes the file's lock (LOCK_EX), says "held",
//       and after MS milliseconds writes a new file with those results
//       beside it and renames it into its place, and only then lets go.
// Before the command, for the tests of a failing disk and of deep folders:
//   --torn-write BYTES   the first write onto the records file writes at
//                        most BYTES of it, and then the process is killed
//                        (SIGKILL), as by a power cut inside the write
//   --torn-restore BYTES the first sync of the records file fails, and the
//                        write that puts their old bytes back writes at most
//                        BYTES, then the process kills itself (SIGKILL)
//   --fail-write         the first write onto the records file fails
//                        (ENOSPC), as on a full disk
//   --kill-at-rename     the process is killed (SIGKILL) just before a new
//                        records file would take the old one's place
//   --in FOLDER STEP N   goes into FOLDER, then N times into STEP, one
//                        folder at a time, before PATH is used (so PATH
//                        may be relative to a folder no path can name)
// With --as the process first becomes that user, with that primary group
// and, where given, that one supplementary group. Files are made under the
// usual umask, 022.

#include "core/FileIO.h"
#include "core/RecordTables.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "support/Files.h"
#include "support/Users.h"
#include "support/Waiting.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void waitUntil(qint64 ms)
{
    while (QDateTime::currentMSecsSinceEpoch() < ms)
        QThread::usleep(200);
}

// The records file as it was when the command began, and what its first
// write meets.
struct stat recordsFile = {};
long tornAfter = -1;    // --torn-write: the bytes that reach the file
bool failFirst = false; // --fail-write
bool firstWrite = true;
long tornRestore = -1; // --torn-restore: the bytes of the old ones put back that reach the file
bool syncFailed = false;

bool ontoRecords(int fd)
{
    struct stat st = {};
    return ::fstat(fd, &st) == 0 && st.st_dev == recordsFile.st_dev && st.st_ino == recordsFile.st_ino;
}

void tear(int fd, const void *data, std::size_t size, off_t offset, long reach)
{
    const std::size_t part = std::min(size, std::size_t(reach));
    if (part > 0 && ::pwrite(fd, data, part, offset) != ssize_t(part))
        std::fprintf(stderr, "records_user: the torn write did not reach the file\n");
    ::raise(SIGKILL);
}

int killedRename(int, const char *, int, const char *)
{
    ::raise(SIGKILL);
    return -1;
}

int failingSync(int fd)
{
    if (!syncFailed && ontoRecords(fd)) {
        syncFailed = true;
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

ssize_t failingWrite(int fd, const void *data, std::size_t size, off_t offset)
{
    if (tornRestore >= 0 && syncFailed && ontoRecords(fd))
        tear(fd, data, size, offset, tornRestore);
    if (firstWrite && ontoRecords(fd)) {
        firstWrite = false;
        if (failFirst) {
            errno = ENOSPC;
            return -1;
        }
        if (tornAfter >= 0)
            tear(fd, data, size, offset, tornAfter);
    }
    return ::pwrite(fd, data, size, offset);
}

// Takes the options before the command out of argv; false where one is
// wrong.
bool takeOptions(int &argc, char *argv[])
{
    int at = 1;
    while (at < argc && std::strncmp(argv[at], "--", 2) == 0) {
        if (std::strcmp(argv[at], "--torn-write") == 0 && at + 1 < argc) {
            tornAfter = std::atol(argv[at + 1]);
            at += 2;
        } else if (std::strcmp(argv[at], "--torn-restore") == 0 && at + 1 < argc) {
            tornRestore = std::atol(argv[at + 1]);
            at += 2;
        } else if (std::strcmp(argv[at], "--fail-write") == 0) {
            failFirst = true;
            at += 1;
        } else if (std::strcmp(argv[at], "--kill-at-rename") == 0) {
            kemlot::fileCalls().renameat = killedRename;
            at += 1;
        } else if (std::strcmp(argv[at], "--in") == 0 && at + 3 < argc) {
            if (::chdir(argv[at + 1]) != 0)
                return false;
            for (int n = std::atoi(argv[at + 3]); n > 0; --n)
                if (::chdir(argv[at + 2]) != 0)
                    return false;
            at += 4;
        } else {
            return false;
        }
    }
    for (int i = at; i <= argc; ++i) // argv[argc] is null
        argv[i - at + 1] = argv[i];
    argc -= at - 1;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ::umask(022);
    if (!kemlot::driver::takeUserOption(argc, argv, "records_user"))
        return 2;
    if (!takeOptions(argc, argv)) {
        std::fprintf(stderr, "records_user: a wrong option, or a folder not reached: %s\n",
                     std::strerror(errno));
        return 2;
    }
    if ((tornAfter >= 0 || failFirst || tornRestore >= 0) && argc > 2) {
        if (::stat(argv[2], &recordsFile) != 0) {
            std::fprintf(stderr, "records_user: no records file to fail: %s\n", std::strerror(errno));
            return 2;
        }
        kemlot::fileCalls().pwrite = failingWrite;
        if (tornRestore >= 0)
            kemlot::fileCalls().fsync = failingSync;
    }
    if (argc == 6 && std::strcmp(argv[1], "save") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const int id = std::atoi(argv[4]);
        waitUntil(std::atoll(argv[3]));
        const kemlot::SaveStatus status =
            kemlot::SaveStat({"s" + QByteArray::number(id) + "+", 500 + id},
                             {"s" + QByteArray::number(id) + "-", 100 + id}, std::atoi(argv[5]), path);
        if (!status)
            std::fprintf(stderr, "s%d not saved: %s\n", id, qPrintable(status.reason));
        return status ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "read") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        waitUntil(std::atoll(argv[3]));
        const qint64 until = std::atoll(argv[4]);
        int reads = 0, torn = 0;
        while (QDateTime::currentMSecsSinceEpoch() < until) {
            const QByteArray bytes = kemlot::readRecords(path).bytes;
            ++reads;
            if (kemlot::encodeRecordTables(kemlot::decodeRecordTables(bytes)) != bytes)
                ++torn;
        }
        if (torn)
            std::fprintf(stderr, "%d of %d reads saw a file not whole\n", torn, reads);
        return torn ? 1 : 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
        const kemlot::RecordsRead read = kemlot::readRecords(QString::fromLocal8Bit(argv[2]));
        if (!read.refused.isEmpty())
            std::fprintf(stderr, "not read: %s\n", qPrintable(read.refused));
        return read.refused.isEmpty() ? 0 : 1;
    }
    if (argc == 9 && std::strcmp(argv[1], "finish") == 0) {
        const kemlot::MatchResults match{
            {argv[4], std::atoi(argv[5])}, {argv[6], std::atoi(argv[7])}, std::atoi(argv[8])};
        const kemlot::SaveOutcome outcome = kemlot::saveWithWaiting({match}, QString::fromLocal8Bit(argv[2]),
                                                                    QString::fromLocal8Bit(argv[3]));
        for (const QString &aside : outcome.setAside)
            std::printf("set aside %s\n", qPrintable(aside));
        for (const kemlot::UndecidedMatch &u : outcome.undecided)
            std::printf("cannot know: %s %d %s %d %d\n", u.results.rec1.Name.constData(),
                        u.results.rec1.Points, u.results.rec2.Name.constData(), u.results.rec2.Points,
                        u.results.speedLevel);
        kemlot::toldOf(QString::fromLocal8Bit(argv[3]), outcome.undecided); // as the game does once told
        if (outcome.status)
            std::puts("saved");
        else if (!outcome.keptIn.isEmpty())
            std::printf("kept in %s: %s\n", qPrintable(outcome.keptIn), qPrintable(outcome.status.reason));
        else
            std::printf("lost: %s: %s\n", qPrintable(outcome.status.reason), qPrintable(outcome.notKept));
        return outcome.status ? 0 : outcome.keptIn.isEmpty() ? 1 : 3;
    }
    if (argc == 4 && std::strcmp(argv[1], "stop") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]), store = QString::fromLocal8Bit(argv[3]);
        kemlot::saveWithWaiting({}, path, store, kemlot::WaitingSaveTryMs);
        return kemlot::readWaiting(store, path).isEmpty() ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
        const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) {
            std::fprintf(stderr, "records_user: cannot hold %s: %s\n", argv[2], std::strerror(errno));
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        QThread::msleep(std::atoi(argv[3]));
        return 0;
    }
    if (argc == 9 && std::strcmp(argv[1], "rival") == 0) {
        const QByteArray path = argv[2], beside = path + ".rival";
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            std::fprintf(stderr, "records_user: cannot lock %s: %s\n", argv[2], std::strerror(errno));
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        QThread::msleep(std::atoi(argv[8]));
        kemlot::RecordTables tables =
            kemlot::decodeRecordTables(kemlot::driver::readAll(QFile::decodeName(path)));
        kemlot::insertResults(tables, std::atoi(argv[7]), {argv[3], std::atoi(argv[4])},
                              {argv[5], std::atoi(argv[6])});
        const QByteArray bytes = kemlot::encodeRecordTables(tables);
        const int out = ::open(beside.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || ::write(out, bytes.constData(), std::size_t(bytes.size())) != bytes.size() ||
            ::fsync(out) != 0 || ::close(out) != 0 || ::rename(beside.constData(), path.constData()) != 0) {
            std::fprintf(stderr, "records_user: cannot put a new file in place: %s\n", std::strerror(errno));
            return 1;
        }
        ::close(fd);
        return 0;
    }
    std::fprintf(stderr, "usage: records_user [--torn-write BYTES] [--fail-write] [--in FOLDER STEP N] save "
                         "PATH START_MS ID SPEED | read PATH START_MS UNTIL_MS"
                         " | load PATH"
                         " | finish PATH STORE NAME1 POINTS1 NAME2 POINTS2 SPEED | stop PATH STORE"
                         " | hold PATH MS | rival PATH NAME1 POINTS1 NAME2 POINTS2 SPEED MS"
                         " [--as UID:GID[:GROUP]]\n");
    return 2;
}
