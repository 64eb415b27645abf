// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The few X calls the desktop layer makes itself, on Qt's own connection to
// the X server: atoms and 32-bit window properties.

#include <QList>

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kemlot::ui {

// Qt's connection to the X server; none off X.
xcb_connection_t *xConnection();

// The atoms of names, XCB_ATOM_NONE where the server gives none. Names not
// asked for before are asked for together, in one wait for the server;
// the answers are kept for as long as the connection is the same.
void xAtoms(xcb_connection_t *c, const char *const *names, xcb_atom_t *atoms, std::size_t count);
template <std::size_t N>
std::array<xcb_atom_t, N> xAtoms(xcb_connection_t *c, const std::array<const char *, N> &names)
{
    std::array<xcb_atom_t, N> atoms{};
    xAtoms(c, names.data(), atoms.data(), N);
    return atoms;
}
inline xcb_atom_t xAtom(xcb_connection_t *c, const char *name)
{
    return xAtoms(c, std::array{name})[0];
}

// A 32-bit property of a window (cardinals, atoms), as many values as it
// holds up to max; none where the window has no such property.
QList<std::uint32_t> xProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                               std::uint32_t max);

} // namespace kemlot::ui
