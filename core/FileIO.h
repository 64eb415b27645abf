// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain file calls on descriptors, as the records file and the player's
// store are read and written: whole runs through short reads and writes,
// syncs, one bounded lock wait, temporary names, a folder's names read a
// bounded number at a time, and the system's own words for an error; and a
// path walked safely among users who do not trust each other: one name at
// a time, a symbolic link anywhere on it followed only where the player or
// root made it, every folder on the way held open, so that a link put in
// the place of one meanwhile is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kemlot {

// The system calls the records file is written through. The program uses
// the system's own; a test puts one that fails in its place, to see what a
// failing disk leaves behind.
struct FileCalls
{
    ssize_t (*pwrite)(int fd, const void *data, std::size_t size, off_t offset);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t length);
    int (*renameat)(int fromFolder, const char *from, int toFolder, const char *to);
};

// The calls in use; tests change them and put them back.
FileCalls &fileCalls();
// The system's own.
FileCalls systemFileCalls();

// A file descriptor that is closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1)
        : fd(descriptor)
    {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept
        : fd(std::exchange(other.fd, -1))
    {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset(std::exchange(other.fd, -1));
        return *this;
    }

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    void reset(int descriptor = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = descriptor;
    }
    // Closes it now, with the result of the close.
    int close() { return ::close(std::exchange(fd, -1)); }

private:
    int fd;
};

// The system's words for an error number ("Permission denied").
QString systemReason(int error);

bool sameFile(const struct stat &a, const struct stat &b);
// Whether the name in the folder still stands for that file.
bool stillNamed(int folder, const QByteArray &name, const struct stat &st);

// flock, waiting at most ms for it; errno EWOULDBLOCK when the wait ran out.
bool lockWithin(int fd, int operation, qint64 ms);

// Reads from the start of a file, at most limit bytes; false on an error.
bool readFrom(int fd, qsizetype limit, QByteArray &out);

// A whole run written from the file's start, on through short writes;
// written says how far it got.
bool writeFrom(int fd, QByteArrayView bytes, qsizetype *written = nullptr);

bool syncFile(int fd);

// A whole run written from the file's start and synced.
bool writeSynced(int fd, QByteArrayView bytes);

// Syncs a folder, given by a descriptor of any kind, so that a rename or an
// unlink there reaches the disk; false, with errno, where it does not.
bool syncFolder(int folder);

// A file made new in a folder, and its name there.
struct NewFile
{
    Descriptor fd;
    QByteArray name;

    bool valid() const { return fd.valid(); }
};

// A file made new in the folder, never one that was there: the prefix and
// six letters or digits of chance, private to the player.
NewFile makeTemporaryAt(int folder, const QByteArray &prefix);

// Whether a name is the prefix and six letters or digits, as made above.
bool isTemporaryName(const QByteArray &name, const QByteArray &prefix);

// The names in a folder, at most limit of them; whole says they are all.
// With goOn, each call goes on where the last one for that folder stopped,
// so that a folder of any size is read whole over several calls.
QByteArrayList namesIn(int folder, int limit, bool goOn, bool *whole = nullptr);

// Removes the temporary files of that prefix among the names that a killed
// game left: only the player's own regular files, and only ones older than
// a live save can be (it holds its lock all the while and takes
// milliseconds). Nothing else is ever removed.
void removeLeftovers(int folder, const QByteArrayList &names, const QByteArray &prefix);

// A file of the player's own opened as the game opens its own: no link
// followed, no waiting on a pipe, only a regular file of the player's, only
// while it still has its name, locked for this game alone without waiting.
enum class Opened { Ours, Held, Gone, Foreign };
Opened openOwn(int folder, const QByteArray &name, Descriptor &fd);

// What tells a file from any other, also from one that has its inode
// number later: device, inode and, where the file system keeps it, birth
// time, as text; empty where the file cannot be looked at.
QByteArray identityOf(int fd);

// The end of a path: the folder its last name is in, held open (O_PATH),
// and that name, which need not exist yet; or why it may not be used.
// With makeFolders, the folders on the way that are missing are made,
// private to the player, each in the folder held before it.
struct Reached
{
    Descriptor folder;
    QByteArray name;
    QByteArray path; // the whole path, absolute, links followed: for the players
    QString refused;

    bool ok() const { return folder.valid(); }
};
Reached reachPath(const QByteArray &path, bool makeFolders = false);

// Whether users other than the player (and root) may write a folder: it is
// theirs, or open to a group or to all.
bool othersMayWrite(int folder);

bool isPlayersOrRoots(const struct stat &st);

// What an open with O_NOFOLLOW said, in the player's words where it met a link.
QString openReason(int error, const QByteArray &name);

} // namespace kemlot
