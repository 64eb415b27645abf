// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FrameExtents.h"

#include "ui/XProperties.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QWidget>

namespace kemlot::ui {

namespace {

// Talks to the X window manager over Qt's own connection, about frames and places in device
// pixels. Frame sizes take two steps: askFrameExtents sends the question and returns at once, and
// frameExtentsAnswer later reads the property, if it is there. Places are gathered by an event
// filter, which hearWindowManagerMoves installs and placeWindowManagerSaid reads from. Off X, each
// function returns without effect or with no value.
class WindowManagerMoves : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        constexpr std::uint8_t sent = 0x80; // the bit of an event a client sent
        // Only the sent form matches: 22 with the top bit set is 150. A plain 22 comes from the
        // server itself, and its place counts from the parent window, which may be the frame.
        if (event->response_type == (XCB_CONFIGURE_NOTIFY | sent)) {
            const auto *moved = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            said.insert(moved->window, QPoint(moved->x, moved->y));
        }
        // False passes the event on, so Qt still handles the move itself.
        return false;
    }

    QHash<xcb_window_t, QPoint> said;
};

WindowManagerMoves &windowManagerMoves()
{
    static WindowManagerMoves moves;
    return moves;
}

} // namespace

void hearWindowManagerMoves()
{
    // The static runs its initialiser once, so the filter is installed once. Without an X
    // connection at the first call, later calls install nothing either.
    static const bool hearing = [] {
        if (xConnection())
            QCoreApplication::instance()->installNativeEventFilter(&windowManagerMoves());
        return true;
    }();
    Q_UNUSED(hearing);
}

std::optional<QPoint> placeWindowManagerSaid(const QWidget &window)
{
    // winId() would create the native window; this test keeps a mere query from doing so.
    if (!window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const QHash<xcb_window_t, QPoint> &said = windowManagerMoves().said;
    const auto at = said.constFind(static_cast<xcb_window_t>(window.winId()));
    return at == said.cend() ? std::nullopt : std::optional(*at);
}

bool askFrameExtents(QWidget &window)
{
    xcb_connection_t *c = xConnection();
    if (!c)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto [request, supported] = xAtoms(c, std::array{"_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED"});
    if (!screen || request == XCB_ATOM_NONE ||
        !xProperty(c, screen->root, supported, XCB_ATOM_ATOM, 1024).contains(request))
        return false;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // Here winId() may create the window, as the manager needs one to answer on.
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
    return true;
}

std::optional<QMargins> frameExtentsAnswer(const QWidget &window)
{
    xcb_connection_t *c = xConnection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t extents = xAtom(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    // The answer is a property on the window: left, right, top, bottom.
    const QList<std::uint32_t> v =
        xProperty(c, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 becomes
    // QMargins(1, 30, 2, 4).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

void putHiddenWindowAt(QWidget &window, QPoint place)
{
    xcb_connection_t *c = xConnection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created) || window.isVisible())
        return;
    // A negative coordinate wraps, -5 to 4294967291, and the server reads it back as signed.
    const std::uint32_t xy[] = {std::uint32_t(place.x()), std::uint32_t(place.y())};
    xcb_configure_window(c, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
    xcb_flush(c);
}

} // namespace kemlot::ui
