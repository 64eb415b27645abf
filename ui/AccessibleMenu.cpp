// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AccessibleMenu.h"

#include "ui/MenuBarKeyboard.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>

namespace kemlot::ui {

namespace {

// Gives a named menu bar title an accessible object of its own. nameMenuTitle stores the name as a
// property of the menu's action; the factory accessibleMenuTitle builds an AccessibleMenuTitle for
// actions that carry the property, and that object reads the name back from it when asked. The
// property must be set before the interface is made, so one made earlier under another name is
// deleted and the next question reaches the factory again.
const char *const readAsProperty = "kemlotReadAs";

// The caption as it reads: the mark of its letter gone, a doubled "&" one.
QString captionRead(const QString &caption)
{
    QString read;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        read += caption.at(i);
    }
    return read;
}

// What Qt's own item of a menu bar is to a reader: the title's name, role,
// state, place, its menu as its one child, and the action that opens and
// closes the menu; but a title can be given a name of its own, and its
// menu opens for the keyboard, as F10 opens one (Qt's would open it
// outside the bar's keyboard mode).
class AccessibleMenuTitle : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleMenuTitle(QAction *action, QMenuBar *menuBar)
        : title(action)
        , bar(menuBar)
    {}

    // The pointers turn null when the action or the bar is destroyed, and this object can outlive
    // both; ask this before the methods that use them.
    bool isValid() const override { return title && bar; }
    QObject *object() const override { return title; }
    QWindow *window() const override { return bar ? bar->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(bar); }
    int childCount() const override { return title->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && title->menu() ? QAccessible::queryAccessibleInterface(title->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && title->menu() && child->object() == title->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QVariant readAs = title->property(readAsProperty);
            return readAs.isValid() ? readAs.toString() : captionRead(title->text());
        }
        if (kind == QAccessible::Accelerator) {
            const QKeySequence letter = QKeySequence::mnemonic(title->text());
            return letter.toString(QKeySequence::NativeText);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        return bar->actionGeometry(title).translated(bar->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !bar->isVisible() || !title->isVisible();
        state.focused = bar->activeAction() == title;
        state.hotTracked = bar->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
        state.disabled = !title->isEnabled();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &name) override
    {
        if (name != showMenuAction() || !title->isEnabled())
            return;
        if (title->menu() && title->menu()->isVisible())
            title->menu()->hide();
        else
            openMenuForKeyboard(*bar, *title);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAction> title;
    QPointer<QMenuBar> bar;
};

} // namespace

void nameMenuTitle(QMenu &menu, const QString &name)
{
    QAction *title = menu.menuAction();
    // This comes before the query below, which may itself call the factory, and the factory looks
    // for the property.
    title->setProperty(readAsProperty, name);
    // One Qt may have made already, named by the caption, gives way to this one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(title);
        made && made->text(QAccessible::Name) != name)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface *accessibleMenuTitle(const QString &className, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (className != QLatin1String("QAction") || !action || !action->menu())
        return nullptr;
    for (QObject *owner : action->associatedObjects())
        if (auto *bar = qobject_cast<QMenuBar *>(owner))
            return new AccessibleMenuTitle(action, bar);
    return nullptr;
}

} // namespace kemlot::ui
