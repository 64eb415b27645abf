// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"
#include "ui_Win.h"

namespace kemlot::ui {

// The result dialog that names the winner.
class TfrmWin : public FixedWindow, public Ui::TfrmWin
{
public:
    TfrmWin();

    // The winner's text, the label sized to it.
    void setResult(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmWin *frmWin;

} // namespace kemlot::ui
