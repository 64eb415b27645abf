// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FixedWindow.h"

#include "core/KeyCodes.h"
#include "ui/Keys.h"
#include "ui/WindowStack.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace kemlot::ui {

// Builds the form on the way to the first show and keeps it from then on. The close box, Esc and a
// button given to hideOnClick all end in hideWindow, so the window can be shown again without
// running FormCreate twice.
FixedWindow::FixedWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    shareTaskBarEntry(*this);
}

void FixedWindow::buildForm()
{
    if (formBuilt)
        return;
    formBuilt = true; // the form's own set-up reaches its controls
    FormCreate();
}

void FixedWindow::setVisible(bool visible)
{
    if (visible)
        buildForm();
    QWidget::setVisible(visible);
}

void FixedWindow::fixSize()
{
    setFixedSize(size());
}

void FixedWindow::readAsAlert()
{
    alert = true;
}

void FixedWindow::hideOnClick(QPushButton &button)
{
    connect(&button, &QPushButton::clicked, this, [this] { hideWindow(*this); });
}

void FixedWindow::closeEvent(QCloseEvent *event)
{
    // An accepted close event would let QWidget hide the window itself; ignoring it leaves the
    // hiding to hideWindow alone.
    event->ignore();
    hideWindow(*this);
}

void FixedWindow::setOwnButton(QPushButton &button)
{
    ownButton = &button;
}

void FixedWindow::keyPressEvent(QKeyEvent *event)
{
    // keyCode gives KeyReturn for the keypad's Enter too, and 0 for keys it doesn't map, which go
    // on to QWidget.
    const std::uint16_t key = keyCode(*event);
    if (key != KeyReturn && key != KeyEscape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (isRepeat(*event))
        return;
    if (key == KeyEscape)
        close();
    else if (ownButton && ownButton->isEnabled() && ownButton->isVisible())
        ownButton->click();
}

} // namespace kemlot::ui
