#include "ui/FixedWindow.h"

#include "core/Game.h"
#include "ui/Keys.h"
#include "ui/WindowStack.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace kemlot::ui {

FixedWindow::FixedWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{}

void FixedWindow::fixSize()
{
    setFixedSize(size());
}

void FixedWindow::hideOnClick(QPushButton &button)
{
    connect(&button, &QPushButton::clicked, this, [this] { hideWindow(*this); });
}

void FixedWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hideWindow(*this);
}

void FixedWindow::keyPressEvent(QKeyEvent *event)
{
    if (keyCode(*event) != KeyEnter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (QPushButton *button = enterButton(); button && !isRepeat(*event))
        button->click();
}

QPushButton *FixedWindow::enterButton() const
{
    QPushButton *button = qobject_cast<QPushButton *>(focusWidget());
    return button && button->isEnabled() && button->isVisible() ? button : nullptr;
}

} // namespace kemlot::ui
