// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

namespace Ui {
class TfrmWin;
}

namespace kemlot::ui {

// The result dialog that names the winner.
class TfrmWin : public FormWindow<Ui::TfrmWin>
{
public:
    TfrmWin();
    ~TfrmWin() override;

    // The winner's text, the label sized to it.
    // Who won; both scores, which a screen reader reads with it.
    void setResult(const QString &text, const QString &scores);

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
};

extern TfrmWin *frmWin;

} // namespace kemlot::ui
