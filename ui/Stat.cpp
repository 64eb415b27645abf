// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Stat.h"

#include "ui_Stat.h"

#include "core/CodePage.h"
#include "core/Game.h"
#include "ui/Choices.h"
#include "ui/ListCells.h"
#include "ui/Main.h"

namespace kemlot::ui {

// Builds the statistics window's form and fills its table from a StatView. Checking a button
// passes its StatKind to frmKemlot->RefStat(), and fill() writes whatever view it is given without
// looking at the buttons.
TfrmStat *frmStat = nullptr;

TfrmStat::~TfrmStat() = default;

TfrmStat::TfrmStat() = default;

void TfrmStat::FormCreate()
{
    ui = std::make_unique<Ui::TfrmStat>();
    // The form is set up before the handlers are connected, so a button that the form itself
    // checks does not call RefStat() from here.
    ui->setupUi(this);
    ListView1 = ui->ListView1;
    btnOK = ui->btnOK;
    GroupBox1 = ui->GroupBox1;
    RadioButton1 = ui->RadioButton1;
    RadioButton2 = ui->RadioButton2;
    fixSize();
    setListColumns(*ListView1);
    hideOnClick(*btnOK);
    setOwnButton(*btnOK);
    // Each handler runs when its button becomes checked, not when a checked one is clicked again.
    connect(RadioButton1, &QRadioButton::toggled, this, [](bool checked) {
        if (checked)
            frmKemlot->RefStat(StatKind::Old);
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [](bool checked) {
        if (checked)
            frmKemlot->RefStat(StatKind::Now);
    });
    makeChoice({RadioButton1, RadioButton2});
    ListView1->setAccessibleName(QStringLiteral("The value each press caught"));
}

void TfrmStat::fill(const StatView &view)
{
    setColumnTitle(*ListView1, 1, fromCp1251(view.title1));
    setColumnTitle(*ListView1, 2, fromCp1251(view.title2));
    // Rows 0 to PressesPerMatch - 1 hold one press each, with the two value lists side by side in
    // columns 1 and 2.
    for (int k = 0; k < PressesPerMatch; ++k) {
        setCell(*ListView1, k, 1, QString::number(view.values1[k]));
        setCell(*ListView1, k, 2, QString::number(view.values2[k]));
    }
    // The sums go in the row after the last press, and come from the view; nothing is added up
    // here.
    setCell(*ListView1, PressesPerMatch, 1, QString::number(view.sum1));
    setCell(*ListView1, PressesPerMatch, 2, QString::number(view.sum2));
}

} // namespace kemlot::ui
