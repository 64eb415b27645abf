// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/UserFolders.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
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

QString waitingResultsFolder()
{
    return privateStateFolder();
}

} // namespace kemlot
