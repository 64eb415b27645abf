// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/XProperties.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QVarLengthArray>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace kemlot::ui {

namespace {

// Asks the X server for atoms and window properties over Qt's own connection, blocking until each
// reply arrives. xcb hands a reply over as malloc'd memory the caller must free, so both queries
// hold theirs in this pointer, which frees it on every return path.
template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

xcb_connection_t *xConnection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void xAtoms(xcb_connection_t *c, const char *const *names, xcb_atom_t *atoms, std::size_t count)
{
    static xcb_connection_t *keptFor = nullptr;
    static QHash<QByteArray, xcb_atom_t> kept;
    // Atom numbers belong to the server that gave them, so a changed connection empties the cache.
    if (c != keptFor) {
        kept.clear();
        keptFor = c;
    }
    // Every request is sent before the first answer is waited for.
    QVarLengthArray<std::optional<xcb_intern_atom_cookie_t>, 8> asked(static_cast<qsizetype>(count));
    // A slot left empty marks a name already kept: with two of three names known, one request goes
    // out.
    for (std::size_t i = 0; i < count; ++i)
        if (!kept.contains(names[i]))
            asked[qsizetype(i)] =
                xcb_intern_atom(c, 0, static_cast<std::uint16_t>(qstrlen(names[i])), names[i]);
    for (std::size_t i = 0; i < count; ++i) {
        if (!asked[qsizetype(i)]) {
            atoms[i] = kept.value(names[i]);
            continue;
        }
        const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, *asked[qsizetype(i)], nullptr),
                                                   &std::free);
        // A failed reply gives XCB_ATOM_NONE and is not kept, so a later call asks again.
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        if (reply)
            kept.insert(names[i], atoms[i]);
    }
}

QList<std::uint32_t> xProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                               std::uint32_t max)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, max), nullptr),
        &std::free);
    QList<std::uint32_t> values;
    // A missing property has format 0; one of another type arrives without data, so the list is
    // empty too.
    if (!reply || reply->format != 32)
        return values;
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes make 4 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

} // namespace kemlot::ui
