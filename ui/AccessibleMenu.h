// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A menu bar title whose caption says nothing when read aloud ("?"): a
// screen reader hears the name given here instead; the caption stays as it
// is on the screen. Qt names a menu bar title by its caption alone.

class QAccessibleInterface;
class QMenu;
class QObject;
class QString;

namespace kemlot::ui {

// The menu's title in the menu bar reads as `name`. Before the first
// question a reader asks about it.
void nameMenuTitle(QMenu &menu, const QString &name);

// The accessible interface of a named title, for QAccessible's factory
// list; none for anything else.
QAccessibleInterface *accessibleMenuTitle(const QString &className, QObject *object);

} // namespace kemlot::ui
