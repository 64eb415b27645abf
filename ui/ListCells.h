// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QTableWidget;

namespace kemlot::ui {

// Sets a list cell's text, making the cell on first use; the value columns
// are centred.
void setCell(QTableWidget &list, int row, int column, const QString &text);
void setColumnTitle(QTableWidget &list, int column, const QString &title);
// The statistics and records lists' columns: "N" narrower than the
// form's width for the others, none to be resized.
void setListColumns(QTableWidget &list);

} // namespace kemlot::ui
