// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WindowStack.h"

#include "ui/FixedWindow.h"
#include "ui/Placement.h"
#include "ui/TaskBar.h"

#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kemlot::ui {

namespace {

// Our top-level windows, the one that last had the keyboard first.
QList<QPointer<QWidget>> &frontToBack()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void dropFromOrder(QWidget &window)
{
    frontToBack().removeIf([&](const QPointer<QWidget> &w) { return w.isNull() || w == &window; });
}

void raiseAndGiveKeyboard(QWidget &window)
{
    raiseWithoutKeyboard(window);
    window.activateWindow();
    noteActivated(window);
}

} // namespace

void noteActivated(QWidget &window)
{
    dropFromOrder(window);
    frontToBack().prepend(&window);
}

void raiseWithoutKeyboard(QWidget &window)
{
    // The offscreen platform keeps no stacking order and warns on every raise.
    static const bool stacking = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (stacking)
        window.raise();
}

const char *const shareEntryProperty = "kemlotSharesTaskBarEntry";

void shareTaskBarEntry(QWidget &window)
{
    window.setProperty(shareEntryProperty, true);
}

namespace {

// Shows a window (placed by its rule the first time) in front of the others.
void showInFront(QWidget &window)
{
    // Placed by the size its form gives it.
    if (auto *fixed = dynamic_cast<FixedWindow *>(&window))
        fixed->buildForm();
    // Before every map: the window manager drops the state when the window hides.
    if (window.property(shareEntryProperty).toBool() && !window.isVisible())
        skipTaskBar(window);
    placeBeforeShow(window);
    window.show();
    raiseWithoutKeyboard(window);
    noteActivated(window);
}

} // namespace

void showWindow(QWidget &window)
{
    showInFront(window);
    window.activateWindow();
}

void showWindowKeyboardLater(QWidget &window)
{
    showInFront(window);
    QTimer::singleShot(0, &window, [&window] {
        if (window.isVisible() && frontToBack().value(0) == &window && !window.isActiveWindow())
            window.activateWindow();
    });
}

void hideWindow(QWidget &window)
{
    if (!window.isVisible())
        return;
    const bool hadKeyboard = window.isActiveWindow() || frontToBack().value(0) == &window;
    window.hide();
    dropFromOrder(window);
    if (!hadKeyboard)
        return;
    for (const QPointer<QWidget> &w : frontToBack()) {
        if (w && w->isVisible()) {
            raiseAndGiveKeyboard(*w);
            return;
        }
    }
}

} // namespace kemlot::ui
