// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/UserFolders.h"

#include "core/SafePath.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemlot {

namespace {

// $HOME where it is absolute, else the home folder the system lists for
// the user: a relative one would put the player's files wherever the game
// was started.
QString homeFolder()
{
    const QString set = QFile::decodeName(qgetenv("HOME"));
    if (set.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(set);
    const passwd *user = ::getpwuid(::geteuid());
    // The password entry can be missing, or its folder empty or relative; the root folder is then
    // the last resort, so the result is absolute in every case.
    return user && user->pw_dir && user->pw_dir[0] == '/' ? QDir::cleanPath(QFile::decodeName(user->pw_dir))
                                                          : QStringLiteral("/");
}

// The fallback is joined on as it stands, so it has to begin with a slash: with the variable unset
// and HOME at /home/a, "/.local/state" gives /home/a/.local/state.
QString xdgHome(const char *variable, const QString &fallback)
{
    const QString set = QFile::decodeName(qgetenv(variable));
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    return homeFolder() + fallback;
}

} // namespace

QString xdgDataHome()
{
    return xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString xdgStateHome()
{
    return xdgHome("XDG_STATE_HOME", QStringLiteral("/.local/state"));
}

QString privateStateFolder()
{
    return xdgStateHome() + QStringLiteral("/kemlot");
}

bool makePrivateFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    QString path = clean.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(".");
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        // Each longer prefix is tried in turn: "/a/b" makes "/a", then "/a/b". One that exists
        // keeps its mode, and as EEXIST comes back for a plain file too, the type is checked after
        // the loop.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    if (::stat(QFile::encodeName(clean).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        // The stat succeeded and set no error, yet callers read errno after a false.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

QString waitingResultsFolder()
{
    return privateStateFolder();
}

Store openStore(const QString &folder, bool make)
{
    Store store;
    store.path = folder;
    const Reached reached = reachPath(QFile::encodeName(folder));
    if (!reached.ok()) {
        store.refused = reached.refused;
        return store;
    }
    const int parent = reached.folder.get();
    const char *name = reached.name.constData();
    if (make && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        store.refused = systemReason(errno);
        return store;
    }
    // Opened relative to the held parent, so that the folder made, the one opened and the one
    // checked below hang from the same place even if the path is changed meanwhile.
    store.folder.reset(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!store.folder.valid()) {
        if (errno != ENOENT)
            store.refused = systemReason(errno);
        return store;
    }
    // Results of the player's go only where nobody else may put or take one.
    struct stat st;
    // The open descriptor is asked, not the path. Mode 0775 & 022 leaves 020 and is refused; 0755
    // leaves 0 and passes. The parent counts too: who may write it could rename the store away.
    if (::fstat(store.folder.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) ||
        othersMayWrite(parent)) {
        store.folder.reset();
        store.refused = QStringLiteral("%1 is not the player's own folder, or others may write it or the "
                                       "folder it is in")
                            .arg(folder);
    }
    return store;
}

} // namespace kemlot
