// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

void serverKey(Qt::Key key, bool press)
{
    Display *d = display();
    const KeySym sym = key == Qt::Key_Space ? XK_space : XK_Return;
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), press ? True : False, CurrentTime);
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
