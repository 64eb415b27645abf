// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A menu of the menu bar opened for the keyboard (F10, a screen reader's
// "show menu"), in the bar's keyboard mode, as Alt and a menu's letter open
// one: the bar holds the keyboard while its menus are open, Left and Right
// go from menu to menu within the bar, and leaving the bar gives the
// keyboard back to the widget that had it.

class QAction;
class QMenuBar;

namespace kemlot::ui {

// Opens the menu of `title`, one of the bar's titles, with no item chosen
// yet, and puts the bar in its keyboard mode unless it is in it already.
void openMenuForKeyboard(QMenuBar &bar, QAction &title);

} // namespace kemlot::ui
