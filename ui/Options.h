// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

namespace Ui {
class TfrmOptions;
}

namespace kemlot::ui {

class SpeedChoice;

// The options dialog: the speed of the running number.
class TfrmOptions : public FormWindow<Ui::TfrmOptions>
{
public:
    TfrmOptions();
    ~TfrmOptions() override;

    // 1 Hard, 2 medium, 3 easy: the button checked now, accepted or not.
    int speedLevel() const;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SpeedChoice speeds() const;
    void btnAcceptClick();
};

extern TfrmOptions *frmOptions;

} // namespace kemlot::ui
