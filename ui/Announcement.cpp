// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace kemlot::ui {

namespace {

const char *const boardName = "Announcement";

// The board a window's announcements show on, to a screen reader alone: no
// size, nothing drawn, never the keyboard.
QAccessibleInterface *accessibleBoard(const QString &className, QObject *object)
{
    auto *board = qobject_cast<QWidget *>(object);
    if (className != QLatin1String("QWidget") || !board || board->objectName() != QLatin1String(boardName))
        return nullptr;
    return new QAccessibleWidget(board, QAccessible::Notification);
}

} // namespace

void announce(QWidget &window, const QString &text)
{
    static const bool known = (QAccessible::installFactory(accessibleBoard), true);
    Q_UNUSED(known)
    auto *board = window.findChild<QWidget *>(QLatin1String(boardName), Qt::FindDirectChildrenOnly);
    if (!board) {
        board = new QWidget(&window);
        board->setObjectName(QLatin1String(boardName));
        board->setGeometry(0, 0, 0, 0);
        board->setFocusPolicy(Qt::NoFocus);
        board->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A notification is read as it shows: each text shows it anew.
    board->hide();
    board->setAccessibleName(text);
    board->show();
}

} // namespace kemlot::ui
