// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace Ui {
class TfrmWin;
}

namespace kemlot::ui {

// The result dialog that names the winner.
class TfrmWin : public FixedWindow
{
public:
    TfrmWin();
    ~TfrmWin() override;

    // The winner's text, the label sized to it.
    // Who won; both scores, which a screen reader reads with it.
    void setResult(const QString &text, const QString &scores);

    // The controls other windows reach; the rest are the form's own.
    FormControl<QLabel> Label1{*this}; // who won
    FormControl<QPushButton> btnOK{*this};

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmWin> ui;
};

extern TfrmWin *frmWin;

} // namespace kemlot::ui
