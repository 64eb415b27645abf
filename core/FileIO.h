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

// Syncs the folder a file's name is in, so that a rename there reaches the
// disk; false, with errno, where it does not.
bool syncFolderOf(const QByteArray &name);

} // namespace kemlot
