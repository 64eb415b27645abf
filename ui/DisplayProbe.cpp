// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DisplayProbe.h"

#include <QList>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kemlot::ui {

namespace {

// The answer of an X server to a new connection, waited for at most so
// long: a server that was stopped takes the connection and never answers.
struct XAnswer
{
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    xcb_connection_t *connection = nullptr; // an open one
};

// The connection that answered stays open until Qt has made its own: an X
// server that loses its last client resets itself, and a connection made
// meanwhile waits for that (tens of milliseconds on a bare server).
xcb_connection_t *heldConnection = nullptr;

QString tryX(const QByteArray &display, int answerMs)
{
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    auto answer = std::make_shared<XAnswer>();
    // The thread is left behind where the server never answers; the
    // process ends then, as nothing can be shown.
    std::thread([answer, display] {
        xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
        const std::lock_guard held(answer->lock);
        answer->answered = true;
        answer->connection = connection;
        answer->done.notify_all();
    }).detach();
    std::unique_lock held(answer->lock);
    if (!answer->done.wait_for(held, std::chrono::milliseconds(answerMs), [&] { return answer->answered; }))
        return QStringLiteral("the X server there does not answer");
    if (!answer->connection)
        return QStringLiteral("no X server there takes the connection");
    if (heldConnection)
        xcb_disconnect(heldConnection);
    heldConnection = std::exchange(answer->connection, nullptr);
    return {};
}

// The Wayland display a client opens: WAYLAND_DISPLAY, else the first one.
QByteArray waylandName(const DisplayChoice &choice)
{
    return choice.waylandDisplay.isEmpty() ? QByteArrayLiteral("wayland-0") : choice.waylandDisplay;
}

QString tryWayland(const QByteArray &display, const QByteArray &runtimeDir)
{
    const QByteArray path = display.startsWith('/') ? display : runtimeDir + '/' + display;
    if (!display.startsWith('/') && runtimeDir.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return QStringLiteral("its path is too long");
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool opened =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return opened ? QString() : QStringLiteral("no compositor there takes the connection");
}

QString quoted(const QByteArray &name)
{
    return QLatin1Char('"') + QString::fromLocal8Bit(name) + QLatin1Char('"');
}

// The display a platform opens, in the player's words: the X display ":0".
QString displayOf(const QByteArray &platform, const DisplayChoice &choice)
{
    if (platform.startsWith("wayland"))
        return QStringLiteral("the Wayland display %1").arg(quoted(waylandName(choice)));
    if (choice.display.isEmpty())
        return QStringLiteral("the X display");
    return QStringLiteral("the X display %1").arg(quoted(choice.display));
}

} // namespace

DisplayChoice displayChoice(const QString &platformOption, const QString &displayOption)
{
    DisplayChoice choice;
    choice.platforms = platformOption.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : platformOption.toLocal8Bit();
    choice.display = displayOption.isEmpty() ? qgetenv("DISPLAY") : displayOption.toLocal8Bit();
    choice.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    choice.runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    return choice;
}

FoundDisplay findDisplay(const DisplayChoice &choice, int answerMs)
{
    FoundDisplay found;
    if (choice.platforms.isEmpty() && choice.display.isEmpty() && choice.waylandDisplay.isEmpty()) {
        found.unusable = QStringLiteral(
            "kemlot: no display to open the game on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return found;
    }
    const QList<QByteArray> platforms =
        choice.platforms.isEmpty() ? QList<QByteArray>{"xcb"} : choice.platforms.split(';');
    QStringList tried;
    bool triedX = false;
    for (const QByteArray &entry : platforms) {
        // A platform may carry its options after a colon ("xcb:foo").
        const QByteArray platform = entry.split(':').constFirst().trimmed();
        if (platform.isEmpty())
            continue;
        QString reason;
        triedX = triedX || platform == "xcb";
        if (platform == "xcb")
            reason = tryX(choice.display, answerMs);
        else if (platform.startsWith("wayland"))
            reason = tryWayland(waylandName(choice), choice.runtimeDir);
        if (reason.isEmpty()) { // opened, or Qt's to open: offscreen, a frame buffer or the like
            found.platform = entry.trimmed();
            found.leftX = triedX && platform != "xcb";
            if (!tried.isEmpty())
                found.fellBack = QStringLiteral("kemlot: cannot open %1; the game opens on %2 instead")
                                     .arg(tried.join(QStringLiteral(" nor ")), displayOf(platform, choice));
            return found;
        }
        tried << QStringLiteral("%1 (%2)").arg(displayOf(platform, choice), reason);
    }
    if (!tried.isEmpty())
        found.unusable = QStringLiteral("kemlot: cannot open %1").arg(tried.join(QStringLiteral(" nor ")));
    return found;
}

namespace {

QByteArray guardLine;
QList<QByteArray> heldMessages;
QtMessageHandler previousHandler = nullptr;

void holdOrEnd(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", guardLine.constData());
        std::_Exit(NoDisplayStatus);
    }
    heldMessages.append(message.toLocal8Bit());
}

} // namespace

DisplayStartGuard::DisplayStartGuard(const DisplayChoice &choice)
{
    const QByteArray platforms = choice.platforms.isEmpty() ? QByteArrayLiteral("xcb") : choice.platforms;
    guardLine = QStringLiteral("kemlot: the window system could not be started on %1")
                    .arg(displayOf(platforms, choice))
                    .toLocal8Bit();
    heldMessages.clear();
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

DisplayStartGuard::~DisplayStartGuard()
{
    if (heldConnection)
        xcb_disconnect(std::exchange(heldConnection, nullptr));
    qInstallMessageHandler(previousHandler);
    for (const QByteArray &message : std::as_const(heldMessages))
        std::fprintf(stderr, "%s\n", message.constData());
    heldMessages.clear();
}

} // namespace kemlot::ui
