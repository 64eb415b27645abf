// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

namespace kemlot {
struct StatView;
}

namespace Ui {
class TfrmStat;
}

namespace kemlot::ui {

// The statistics window: the value each press caught, now or in the match before.
class TfrmStat : public FormWindow<Ui::TfrmStat>
{
public:
    TfrmStat();
    ~TfrmStat() override;

    void fill(const StatView &view);
    // Whether "Old" or "Now" is checked.
    bool oldChecked() const;
    bool nowChecked() const;

protected:
    void FormCreate() override;

private:
};

extern TfrmStat *frmStat;

} // namespace kemlot::ui
