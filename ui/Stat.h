// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"
#include "ui_Stat.h"

namespace kemlot {
struct StatView;
}

namespace kemlot::ui {

// The statistics window: the value each press caught, now or in the match before.
class TfrmStat : public FixedWindow, public Ui::TfrmStat
{
public:
    TfrmStat();

    void fill(const StatView &view);
    // Whether "Old" or "Now" is checked.
    bool oldChecked() const { return RadioButton1->isChecked(); }
    bool nowChecked() const { return RadioButton2->isChecked(); }
};

extern TfrmStat *frmStat;

} // namespace kemlot::ui
