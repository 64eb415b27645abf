// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TaskBar.h"

#include "ui/XProperties.h"

#include <QWidget>

namespace kemlot::ui {

// A window not mapped yet says its initial state in its own _NET_WM_STATE
// property, which the window manager reads when it maps the window; Qt adds
// its own states to the ones there.
//
// Such a window is of the dialog type too: some window managers (openbox)
// give a window of the normal type that skips the task bar neither the
// keyboard when it maps nor a place in Alt+Tab, and treat a dialog as
// usual. A dialog that is transient for the program, or one of the
// program's window group, they keep above the program's other windows:
// the window is therefore no transient (Qt's own dialog type would make
// it one) and leaves the group that Qt puts every window in.
void skipTaskBar(QWidget &window)
{
    xcb_connection_t *c = xConnection();
    if (!c)
        return;
    const auto [state, skip, type, dialog] =
        xAtoms(c, std::array{"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE",
                             "_NET_WM_WINDOW_TYPE_DIALOG"});
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (type != XCB_ATOM_NONE && dialog != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &dialog);
    constexpr std::uint32_t WindowGroupHint = 1u << 6;
    QList<std::uint32_t> hints = xProperty(c, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
    if (!hints.isEmpty() && (hints[0] & WindowGroupHint)) {
        hints[0] &= ~WindowGroupHint;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            std::uint32_t(hints.size()), hints.constData());
    }
    QList<std::uint32_t> atoms = xProperty(c, id, state, XCB_ATOM_ATOM, 64);
    if (atoms.contains(skip))
        return;
    atoms.append(skip);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                        atoms.constData());
    xcb_flush(c);
}

} // namespace kemlot::ui
