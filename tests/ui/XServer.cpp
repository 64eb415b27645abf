// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace fixture {

namespace {

// The connection returned is Qt's own, so nothing here may close it. It is null when Qt runs on
// another platform, such as offscreen, and Xlib calls cannot take a null display.
Display *display()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

// True only on an X11 platform whose server offers the XTEST extension, which the key functions
// below send through. Call it before them, since they use the display unchecked.
bool serverKeysAvailable()
{
    int event = 0, error = 0, major = 0, minor = 0;
    Display *d = display();
    return d && XTestQueryExtension(d, &event, &error, &major, &minor);
}

bool serverFocusOn(const QWidget &window)
{
    Display *d = display();
    // Asking winId() of a widget that has no native window yet would create one, so this test
    // keeps the query free of side effects.
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Only an exact match counts: focus on a child window, on another program or on nothing gives
    // false.
    return focus == static_cast<Window>(window.winId());
}

namespace {

// Goes by way of the keysym because keycodes depend on the server's keyboard mapping. A key
// without a case of its own is sent as Return, so a test that needs a new key must add it here.
KeyCode keyCode(Display *d, Qt::Key key)
{
    switch (key) {
    case Qt::Key_Space:
        return XKeysymToKeycode(d, XK_space);
    case Qt::Key_Backspace:
        return XKeysymToKeycode(d, XK_BackSpace);
    case Qt::Key_Down:
        return XKeysymToKeycode(d, XK_Down);
    case Qt::Key_Escape:
        return XKeysymToKeycode(d, XK_Escape);
    case Qt::Key_Tab:
        return XKeysymToKeycode(d, XK_Tab);
    case Qt::Key_Alt:
        return XKeysymToKeycode(d, XK_Alt_L);
    case Qt::Key_QuoteLeft: // the key above Tab
        return XKeysymToKeycode(d, XK_grave);
    default:
        return XKeysymToKeycode(d, XK_Return);
    }
}

} // namespace

// Returns once the request is sent, without waiting for the event to come back to the program, so
// callers wait for its arrival themselves, as HeldKey does. A press leaves the key down in the
// server until a matching release is sent.
void serverKey(Qt::Key key, bool press)
{
    Display *d = display();
    XTestFakeKeyEvent(d, keyCode(d, key), press ? True : False, CurrentTime);
    XFlush(d);
}

namespace {

// A property of 32-bit values (windows, atoms), as many as it holds up to max.
std::vector<unsigned long> property(Display *d, Window window, const char *name, Atom type, long max)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    // A property that is missing or of another type still gives Success, but with no items, so the
    // result is then an empty vector.
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, max, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands over 32-bit items as C longs, 8 bytes each on 64-bit Linux; reading them as
        // 32-bit integers would split every value.
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

} // namespace

bool windowManagerRuns()
{
    Display *d = display();
    return d && property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
}

// The list runs from bottom to top, so a greater number is nearer the top: with three windows
// listed, the topmost gives 2. A window that is not listed gives -1, as does one without a native
// window.
int stackingPlace(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return -1;
    const std::vector<unsigned long> stacking =
        property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW, 1024);
    const auto at = std::find(stacking.begin(), stacking.end(), static_cast<unsigned long>(window.winId()));
    return at == stacking.end() ? -1 : int(at - stacking.begin());
}

// Returns the setting from before the call, read before it is changed, so that a caller can put it
// back.
bool serverAutoRepeat(bool on)
{
    Display *d = display();
    if (!d)
        return false;
    XKeyboardState state{};
    XGetKeyboardControl(d, &state);
    if (on)
        XAutoRepeatOn(d);
    else
        XAutoRepeatOff(d);
    // Waits until the server has taken the change, so keys sent afterwards already follow it.
    XSync(d, False);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

// Expects the key to be down and leaves it down, so the final release is still the caller's.
void serverRepeatApart(Qt::Key key)
{
    Display *d = display();
    XTestFakeKeyEvent(d, keyCode(d, key), False, CurrentTime);
    // Puts the release through the server before the pause of 200 microseconds starts; with a
    // flush at the end alone, both events would leave together.
    XSync(d, False);
    usleep(200);
    XTestFakeKeyEvent(d, keyCode(d, key), True, CurrentTime);
    XFlush(d);
}

// No value means there is no native window to ask, while an empty list means a window with no
// state set.
std::optional<QStringList> windowStates(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    QStringList states;
    for (unsigned long atom : property(d, static_cast<Window>(window.winId()), "_NET_WM_STATE", XA_ATOM, 64))
        if (char *name = XGetAtomName(d, atom)) {
            states << QString::fromLatin1(name);
            XFree(name);
        }
    return states;
}

namespace {

// Where the server shows a window on the screen; nothing while it is not
// on the screen.
std::optional<QRect> shownRect(Display *d, Window w)
{
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    // A window manager may put the window inside a frame, which makes the attributes' own x and y
    // relative to that frame; translating the corner to the root gives the place on the screen.
    // IsViewable also requires every ancestor to be mapped.
    if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QRect(x, y, attributes.width, attributes.height);
}
std::optional<QPoint> shownAt(Display *d, Window w)
{
    const std::optional<QRect> shown = shownRect(d, w);
    return shown ? std::optional(shown->topLeft()) : std::nullopt;
}

} // namespace

std::optional<QRect> screenClient(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    return shownRect(d, static_cast<Window>(window.winId()));
}

std::optional<QRect> screenArea()
{
    Display *d = display();
    if (!d)
        return std::nullopt;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    return QRect(x, y, int(width), int(height));
}

std::optional<QPoint> screenPosition(const QWidget &window)
{
    const std::optional<QRect> client = screenClient(window);
    return client ? std::optional(client->topLeft()) : std::nullopt;
}

std::optional<QRect> screenFrame(const QWidget &window)
{
    const std::optional<QRect> client = screenClient(window);
    if (!client)
        return std::nullopt;
    QRect outer = *client;
    const std::vector<unsigned long> extents = // left, right, top, bottom
        property(display(), static_cast<Window>(window.winId()), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    // With extents 4, 4, 24, 4, a 300x200 client at (100, 100) gives a 308x228 frame at (96, 76).
    // Without the property, the client's rectangle is returned as it is.
    if (extents.size() == 4)
        outer.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    return outer;
}

void windowManagerMoves(const QWidget &window, QPoint by)
{
    Display *d = display();
    const std::optional<QPoint> client = screenPosition(window);
    if (!d || !client)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window.winId());
    event.xclient.message_type = XInternAtom(d, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // The window's own gravity, x and y given, from a pager.
    event.xclient.data.l[0] = (1 << 8) | (1 << 9) | (2 << 12);
    // The message carries an absolute place: a client at (100, 80) moved by (5, -10) asks for
    // (105, 70). Width and height stay zero and are ignored, as their flags are not set.
    event.xclient.data.l[1] = client->x() + by.x();
    event.xclient.data.l[2] = client->y() + by.y();
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
}

QList<QPoint> windowManagerDetours(QPoint place, QSize size)
{
    Display *ours = display();
    if (!ours)
        return {};
    // A connection of its own: the window's events are none of Qt's business.
    Display *d = XOpenDisplay(DisplayString(ours));
    if (!d)
        return {};
    const Window root = DefaultRootWindow(d);
    const Window w = XCreateSimpleWindow(d, root, place.x(), place.y(), unsigned(size.width()),
                                         unsigned(size.height()), 0, 0, WhitePixel(d, DefaultScreen(d)));
    XSizeHints hints{};
    // Marks place and size as the user's choice, which window managers generally respect instead
    // of placing the window themselves.
    hints.flags = USPosition | USSize;
    hints.x = place.x();
    hints.y = place.y();
    hints.width = size.width();
    hints.height = size.height();
    XSetWMNormalHints(d, w, &hints);
    XMapWindow(d, w);
    XFlush(d);
    // Until it has stood in one place for 0.1 s, 2 s at most: that place
    // is where the window manager leaves it (by the frame, for some).
    QList<QPoint> detours;
    std::optional<QPoint> last;
    int settled = 0;
    // Each round sleeps 500 microseconds, so 4000 rounds make the 2 s and 200 unchanged ones the
    // 0.1 s. A place held for less than one round can go unseen.
    for (int i = 0; i < 4000 && settled < 200; ++i) {
        if (const std::optional<QPoint> p = shownAt(d, w)) {
            // The first sighting and every move set the count back to 0; rounds in which the
            // window is not on the screen leave it alone.
            settled = p == last ? settled + 1 : 0;
            last = p;
            if (!detours.contains(*p))
                detours.append(*p);
        }
        usleep(500);
    }
    // A count above 0 means that last holds a place. If the window never showed, or moved in the
    // last sighting, nothing is removed.
    if (settled > 0)
        detours.removeAll(*last);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return detours;
}

} // namespace fixture
