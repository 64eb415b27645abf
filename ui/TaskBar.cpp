// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TaskBar.h"

#include "ui/XProperties.h"

#include <QWidget>

namespace kemlot::ui {

// A window not mapped yet says its initial state in its own _NET_WM_STATE
// property, which the window manager reads when it maps the window; Qt adds
// its own states to the ones there.
void skipTaskBar(QWidget &window)
{
    xcb_connection_t *c = xConnection();
    if (!c)
        return;
    const xcb_atom_t state = xAtom(c, "_NET_WM_STATE"), skip = xAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    QList<std::uint32_t> atoms = xProperty(c, id, state, XCB_ATOM_ATOM, 64);
    if (atoms.contains(skip))
        return;
    atoms.append(skip);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                        atoms.constData());
    xcb_flush(c);
}

} // namespace kemlot::ui
