// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ListCells.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kemlot::ui {

void setCell(QTableWidget &list, int row, int column, const QString &text)
{
    QTableWidgetItem *item = list.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        list.setItem(row, column, item);
    }
    item->setText(text);
}

void setColumnTitle(QTableWidget &list, int column, const QString &title)
{
    list.horizontalHeaderItem(column)->setText(title);
}

void setListColumns(QTableWidget &list)
{
    // The forms give the value columns their width; "N" is narrower.
    list.setColumnWidth(0, 20);
    list.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list.horizontalHeader()->setFixedHeight(17); // with rows of 14, every row fits without a scroll bar
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The arrows move in the list; Tab moves on to the window's next control.
    list.setTabKeyNavigation(false);
    // No row is current until the player moves to one: the first Down goes
    // to the first row (and a screen reader says it), not to the second.
    list.setCurrentIndex(QModelIndex());
}

} // namespace kemlot::ui
