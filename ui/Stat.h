// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

namespace kemlot {
struct StatView;
}

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <memory>

namespace Ui {
class TfrmStat;
}

namespace kemlot::ui {

// The statistics window: the value each press caught, now or in the match before.
class TfrmStat : public FixedWindow
{
public:
    TfrmStat();
    ~TfrmStat() override;

    void fill(const StatView &view);
    // Whether "Old" or "Now" is checked.
    bool oldChecked() const { return RadioButton1->isChecked(); }
    bool nowChecked() const { return RadioButton2->isChecked(); }
    // The controls other windows reach; the rest are the form's own.
    FormControl<QTableWidget> ListView1{*this}; // the press values and sums
    FormControl<QPushButton> btnOK{*this};
    FormControl<QGroupBox> GroupBox1{*this};       // "Old" and "Now"
    FormControl<QRadioButton> RadioButton1{*this}; // "Old": the last match before this one
    FormControl<QRadioButton> RadioButton2{*this}; // "Now": this match

protected:
    void FormCreate() override;

private:
    std::unique_ptr<Ui::TfrmStat> ui;
};

extern TfrmStat *frmStat;

} // namespace kemlot::ui
