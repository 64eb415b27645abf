// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/RecordTables.h"
#include "ui/FixedWindow.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <memory>

namespace Ui {
class TfrmRecords;
}

namespace kemlot::ui {

// The records window: one of the six high-score tables.
class TfrmRecords : public FixedWindow
{
public:
    TfrmRecords();
    ~TfrmRecords() override;

    // The table the two groups select, 1..6.
    int selectedTable() const;
    void fill(const RecordTable &table);
    // The controls other windows reach; the rest are the form's own.
    QTableWidget *ListView1 = nullptr; // the chosen table
    QPushButton *Button1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;       // the speeds
    QRadioButton *RadioButton1 = nullptr; // Hard
    QRadioButton *RadioButton2 = nullptr; // medium
    QRadioButton *RadioButton3 = nullptr; // easy
    QGroupBox *GroupBox2 = nullptr;       // Best or Lose
    QRadioButton *RadioButton4 = nullptr; // "Best": the ten best results
    QRadioButton *RadioButton5 = nullptr; // "Lose": the ten lowest

private:
    std::unique_ptr<Ui::TfrmRecords> ui;
};

extern TfrmRecords *frmRecords;

} // namespace kemlot::ui
