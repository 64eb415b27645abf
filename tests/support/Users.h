// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A test's process taking the place of another user of the machine, as the
// suite runs as root. Users and groups need no entry in the system's lists
// to own files and run processes.

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <grp.h>
#include <unistd.h>

namespace kemlot::driver {

// The players of a shared machine in the tests, and their group.
inline constexpr uid_t Ann = 20001, Ben = 20002, Cat = 20003;
inline constexpr gid_t Players = 30000;

// "UID:GID[:GROUP]": that user, with that primary group and, where given,
// that one supplementary group.
inline bool becomeUser(const char *user)
{
    const QList<QByteArray> ids = QByteArray(user).split(':');
    if (ids.size() < 2)
        return false;
    const gid_t group = gid_t(ids[1].toUInt());
    gid_t extra = ids.size() > 2 ? gid_t(ids[2].toUInt()) : group;
    return setgroups(1, &extra) == 0 && setgid(group) == 0 && setuid(uid_t(ids[0].toUInt())) == 0;
}

// Where a helper program's command line ends in "--as UID:GID[:GROUP]",
// becomes that user and leaves the two words out of argc; false, said on
// stderr under the program's name, where it cannot.
inline bool takeUserOption(int &argc, char *argv[], const char *program)
{
    if (argc < 3 || std::strcmp(argv[argc - 2], "--as") != 0)
        return true;
    if (!becomeUser(argv[argc - 1])) {
        std::fprintf(stderr, "%s: cannot become %s: %s\n", program, argv[argc - 1], std::strerror(errno));
        return false;
    }
    argc -= 2;
    return true;
}

} // namespace kemlot::driver

// What the files and folders of other users' cases are, as the suite runs as
// root: they need root to make them.
#define REQUIRE_ROOT()                                                                                       \
    if (geteuid() != 0)                                                                                      \
    QSKIP("makes files of other users: needs root")
