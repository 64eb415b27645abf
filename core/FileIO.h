// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plain file calls on descriptors, as the records file is read and written:
// whole runs through short reads and writes, syncs, advisory locks with a
// bounded wait, and the system's own words for an error.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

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

// flock, waiting at most ms for it; errno EWOULDBLOCK when the wait ran out.
bool lockWithin(int fd, int operation, qint64 ms);

// pread, on through interruptions.
ssize_t readAt(int fd, char *data, std::size_t size, off_t offset);

// Reads from the start of a file, at most limit bytes; false on an error.
bool readFrom(int fd, qsizetype limit, QByteArray &out);

// A whole run written from the file's start, on through short writes;
// written says how far it got.
bool writeFrom(int fd, QByteArrayView bytes, qsizetype *written = nullptr);

bool syncFile(int fd);

// The folder of a file's name: "." for a bare name.
QByteArray folderOf(const QByteArray &name);

// Syncs a folder, given by a descriptor of any kind, so that a rename or an
// unlink there reaches the disk; false, with errno, where it does not.
bool syncFolder(int folder);

// A file made new in the folder, never one that was there: the prefix and
// six letters or digits of chance, private to the player; its name in made.
Descriptor makeTemporaryAt(int folder, const QByteArray &prefix, QByteArray &made);

// Whether a name is the prefix and six letters or digits, as made above.
bool isTemporaryName(const QByteArray &name, const QByteArray &prefix);

} // namespace kemlot
