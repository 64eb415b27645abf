// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

namespace fixture {

namespace {

Display *display()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool serverKeysAvailable()
{
    int event = 0, error = 0, major = 0, minor = 0;
    Display *d = display();
    return d && XTestQueryExtension(d, &event, &error, &major, &minor);
}

bool serverFocusOn(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == static_cast<Window>(window.winId());
}

namespace {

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
    default:
        return XKeysymToKeycode(d, XK_Return);
    }
}

} // namespace

void serverKey(Qt::Key key, bool press)
{
    Display *d = display();
    XTestFakeKeyEvent(d, keyCode(d, key), press ? True : False, CurrentTime);
    XFlush(d);
}

bool windowManagerRuns()
{
    Display *d = display();
    if (!d)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool runs =
        XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1;
    if (data)
        XFree(data);
    return runs;
}

int stackingPlace(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return -1;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    int place = -1;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto *windows = reinterpret_cast<const Window *>(data);
        for (unsigned long i = 0; i < count; ++i)
            if (windows[i] == static_cast<Window>(window.winId()))
                place = int(i);
    }
    if (data)
        XFree(data);
    return place;
}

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
    XSync(d, False);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

void serverRepeatApart(Qt::Key key)
{
    Display *d = display();
    XTestFakeKeyEvent(d, keyCode(d, key), False, CurrentTime);
    XSync(d, False);
    usleep(200);
    XTestFakeKeyEvent(d, keyCode(d, key), True, CurrentTime);
    XFlush(d);
}

std::optional<QStringList> windowStates(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QStringList states;
    if (XGetWindowProperty(d, static_cast<Window>(window.winId()), XInternAtom(d, "_NET_WM_STATE", False), 0,
                           64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count; ++i)
            if (char *name = XGetAtomName(d, atoms[i])) {
                states << QString::fromLatin1(name);
                XFree(name);
            }
    }
    if (data)
        XFree(data);
    return states;
}

std::optional<QPoint> screenPosition(const QWidget &window)
{
    Display *d = display();
    if (!d || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    const auto id = static_cast<Window>(window.winId());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, id, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    if (!XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QPoint(x, y);
}

} // namespace fixture
