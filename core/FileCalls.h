// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The system calls the records file is written through. The program uses
// the system's own; a test puts one that fails in its place, to see what a
// failing disk leaves behind.

#include <sys/types.h>

#include <cstddef>

namespace kemlot {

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

} // namespace kemlot
