// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The menu bar's titles as a screen reader has them. A title whose caption
// says nothing when read aloud ("?") is heard by a name given here instead;
// the caption stays as it is on the screen (Qt names a title by its caption
// alone). A title's show-menu action opens its menu in the bar's keyboard
// mode, as F10 does.

class QAccessibleInterface;
class QMenu;
class QObject;
class QString;

namespace kemlot::ui {

// The menu's title in the menu bar reads as `name`. Before the first
// question a reader asks about it.
void nameMenuTitle(QMenu &menu, const QString &name);

// The accessible interface of a menu bar's title, for QAccessible's
// factory list; none for anything else.
QAccessibleInterface *accessibleMenuTitle(const QString &className, QObject *object);

} // namespace kemlot::ui
