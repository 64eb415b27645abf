// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Choices.h"
#include "ui/FixedWindow.h"
#include "ui_Options.h"

namespace kemlot::ui {

// The options dialog: the speed of the running number.
class TfrmOptions : public FixedWindow, public Ui::TfrmOptions
{
public:
    TfrmOptions();

    // 1 Hard, 2 medium, 3 easy: the button checked now, accepted or not.
    int speedLevel() const;
    // The button of a speed level.
    QRadioButton *speedButton(int level) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SpeedButtons buttons() const;
    void btnAcceptClick();
};

extern TfrmOptions *frmOptions;

} // namespace kemlot::ui
