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
    FormControl<QTableWidget> ListView1{*this}; // the chosen table
    FormControl<QPushButton> Button1{*this};
    FormControl<QGroupBox> GroupBox1{*this};       // the speeds
    FormControl<QRadioButton> RadioButton1{*this}; // Hard
    FormControl<QRadioButton> RadioButton2{*this}; // medium
    FormControl<QRadioButton> RadioButton3{*this}; // easy
    FormControl<QGroupBox> GroupBox2{*this};       // Best or Lose
    FormControl<QRadioButton> RadioButton4{*this}; // "Best": the ten best results
    FormControl<QRadioButton> RadioButton5{*this}; // "Lose": the ten lowest

protected:
    void FormCreate() override;

private:
    std::unique_ptr<Ui::TfrmRecords> ui;
};

extern TfrmRecords *frmRecords;

} // namespace kemlot::ui
