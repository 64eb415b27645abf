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

// Shows two columns of press values with their sums. The window does not fetch them itself:
// checking a radio button calls RefStat on the main window with the kind wanted, and fill() writes
// a StatView into the list. The handlers go through frmKemlot, which must be set by the time a
// button is checked.
TfrmStat *frmStat = nullptr;

TfrmStat::~TfrmStat() = default;

TfrmStat::TfrmStat() = default;

void TfrmStat::FormCreate()
{
    setUpForm();
    fixSize();
    setListColumns(*form().ListView1);
    hideOnClick(*form().btnOK);
    setOwnButton(*form().btnOK);
    // Each handler runs when its button becomes checked, not when a checked one is clicked again.
    connect(form().RadioButton1, &QRadioButton::toggled, this, [](bool checked) {
        // Switching from one button to the other makes both emit toggled, one with true and one
        // with false; without this test RefStat would also run for the kind just left.
        if (checked)
            frmKemlot->RefStat(StatKind::Old);
    });
    connect(form().RadioButton2, &QRadioButton::toggled, this, [](bool checked) {
        if (checked)
            frmKemlot->RefStat(StatKind::Now);
    });
    makeChoice({form().RadioButton1, form().RadioButton2});
    form().ListView1->setAccessibleName(QStringLiteral("The value each press caught"));
}

bool TfrmStat::oldChecked() const
{
    return form().RadioButton1->isChecked();
}

bool TfrmStat::nowChecked() const
{
    return form().RadioButton2->isChecked();
}

void TfrmStat::fill(const StatView &view)
{
    setColumnTitle(*form().ListView1, 1, fromCp1251(view.title1));
    setColumnTitle(*form().ListView1, 2, fromCp1251(view.title2));
    for (int k = 0; k < PressesPerMatch; ++k) {
        setCell(*form().ListView1, k, 1, QString::number(view.values1[k]));
        setCell(*form().ListView1, k, 2, QString::number(view.values2[k]));
    }
    // Rows count from 0, so the presses end at row PressesPerMatch - 1 and the sums take the row
    // after them.
    setCell(*form().ListView1, PressesPerMatch, 1, QString::number(view.sum1));
    setCell(*form().ListView1, PressesPerMatch, 2, QString::number(view.sum2));
}

} // namespace kemlot::ui
