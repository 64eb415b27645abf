// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/SafePath.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kemlot {

namespace {

// Walks a path one name at a time, looking each up in the folder descriptor held so far, not by
// whole path. The names still to come lie on a stack, and a followed link's target is pushed onto
// it, so its parts meet the same checks. The walk ends at the last name without opening it and
// hands back the folder held and that name, or a reason and no folder. The same owner test decides
// which links are followed and whether others may write a folder.
constexpr int MaxLinks = 40; // as the system itself allows

QString refusedLink(const QByteArray &link)
{
    return QStringLiteral("%1 is a link made by another user; the game follows only links of the "
                          "player's own")
        .arg(QFile::decodeName(link));
}

// "/a//./b/" gives "a" and "b"; ".." is kept, for the walk to resolve against the folder it has
// really reached.
QByteArrayList partsOf(const QByteArray &path)
{
    QByteArrayList parts;
    for (const QByteArray &part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    return parts;
}

// The root comes back as "", so that adding '/' and a name gives "/x" and not "//x".
QByteArray currentFolder()
{
    QByteArray here(PATH_MAX, Qt::Uninitialized);
    if (!::getcwd(here.data(), std::size_t(here.size())))
        return QByteArrayLiteral(".");
    here.truncate(qsizetype(std::strlen(here.constData())));
    return here == "/" ? QByteArray() : here;
}

} // namespace

bool isPlayersOrRoots(const struct stat &st)
{
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

QString openReason(int error, const QByteArray &name)
{
    if (error == ELOOP)
        return QStringLiteral("%1 became a link while the game opened it").arg(QFile::decodeName(name));
    return systemReason(error);
}

Reached reachPath(const QByteArray &path, bool makeFolders)
{
    Reached reached;
    QByteArray at; // the folder reached so far, absolute; "" is the root
    const auto startAt = [&](bool root) {
        reached.folder.reset(::open(root ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        at = root ? QByteArray() : currentFolder();
    };
    // The caller builds the reason first, so closing the folder here cannot change the errno it is
    // read from.
    const auto fail = [&](const QString &why) {
        reached.folder.reset();
        reached.refused = why;
        return std::move(reached);
    };
    startAt(path.startsWith('/'));
    QByteArrayList ahead = partsOf(path);
    // Reversed, so that takeLast() gives the next name and a link's parts can go on the end.
    std::reverse(ahead.begin(), ahead.end());
    int links = 0;
    while (reached.folder.valid() && !ahead.isEmpty()) {
        const QByteArray part = ahead.takeLast();
        const QByteArray here = at + '/' + part;
        const bool last = ahead.isEmpty();
        struct stat st;
        if (::fstatat(reached.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                reached.name = part; // a save makes it
                reached.path = here;
                return reached;
            }
            // Made in the folder held, so that no link put on the way is followed.
            if (errno != ENOENT || !makeFolders ||
                (::mkdirat(reached.folder.get(), part.constData(), 0700) != 0 && errno != EEXIST))
                return fail(systemReason(errno));
            // Looked up again on the next turn, so that a folder just made, or one another process
            // made first, passes the same checks.
            ahead.append(part);
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!isPlayersOrRoots(st))
                return fail(refusedLink(here));
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t n = ::readlinkat(reached.folder.get(), part.constData(), target.data(),
                                           std::size_t(target.size()));
            // A target that fills the buffer may have been cut short, so it is refused. Links are
            // counted over the whole walk: the 41st fails.
            if (n <= 0 || n >= target.size() || ++links > MaxLinks)
                return fail(systemReason(n < 0                ? errno
                                         : n == 0             ? ENOENT
                                         : n >= target.size() ? ENAMETOOLONG
                                                              : ELOOP));
            target.truncate(n);
            // A relative target goes on from the folder held, which is the one the link is in.
            if (target.startsWith('/'))
                startAt(true);
            QByteArrayList more = partsOf(target);
            std::reverse(more.begin(), more.end());
            // With "b" still ahead, a link to "x/y" makes the stack b, y, x: x comes next and b
            // last.
            ahead += more;
            if (ahead.isEmpty()) // a link to the root, or to "."
                return fail(systemReason(EISDIR));
            continue;
        }
        if (last) {
            reached.name = part;
            reached.path = here;
            return reached;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(systemReason(ENOTDIR));
        Descriptor next(
            ::openat(reached.folder.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened;
        // The name may have been given to another folder since fstatat; only the one whose owner
        // and type were looked at is entered.
        if (!next.valid() || ::fstat(next.get(), &opened) != 0 || !sameFile(opened, st))
            return fail(openReason(next.valid() ? ELOOP : errno, here));
        reached.folder = std::move(next);
        // For "..", "/a/b" becomes "/a" and "/a" becomes ""; at the root lastIndexOf gives -1,
        // raised to 0, so it stays "".
        at = part == ".." ? at.left(std::max<qsizetype>(at.lastIndexOf('/'), 0)) : here;
    }
    return fail(systemReason(reached.folder.valid() ? EISDIR : errno));
}

bool othersMayWrite(int folder)
{
    struct stat st;
    if (::fstat(folder, &st) != 0)
        return true; // what cannot be looked at is not the player's own
    // The sticky bit makes no difference: a root-owned folder of mode 1777 still counts as open to
    // others.
    return !isPlayersOrRoots(st) || (st.st_mode & (S_IWGRP | S_IWOTH));
}

} // namespace kemlot
