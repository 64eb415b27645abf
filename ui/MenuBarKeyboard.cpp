// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/MenuBarKeyboard.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace kemlot::ui {

namespace {

// QMenuBar enters its keyboard mode on a tap of Alt, and on Alt and a
// menu's letter; it has no call for it. Outside the mode the window keeps
// the keyboard while a menu is open, and each Left or Right from one open
// menu to the next hands it back to the window for a moment, which a
// screen reader hears as the game window, the menu still open.
//
// So the bar is told of a tap of Alt the way it hears one: it watches its
// window for Alt's shortcut override, then the whole program for Alt's
// release, and toggles the mode on the release. The release goes to an
// object that is no widget: the program's own key rules, which watch
// widgets, and the game never see it. A bar whose style does not go by
// Alt ignores both, and the menu is open as before.
void tapAlt(QMenuBar &bar)
{
    // Made with no modifier: an event of Alt's own key reports Alt as held
    // (QKeyEvent::modifiers() turns the key's own bit over), which is what
    // the bar looks for.
    QKeyEvent down(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(bar.window(), &down);
    QObject nobody;
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(&nobody, &up);
}

} // namespace

void openMenuForKeyboard(QMenuBar &bar, QAction &title)
{
    // In the mode the bar has the keyboard, and a tap would end it.
    const bool inKeyboardMode = bar.hasFocus();
    bar.setActiveAction(&title);
    // Alt and a letter, too, open the menu first and enter the mode then.
    if (!inKeyboardMode && title.menu() && title.menu()->isVisible())
        tapAlt(bar);
}

} // namespace kemlot::ui
