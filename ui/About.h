// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

namespace Ui {
class TfrmAbout;
}

namespace kemlot::ui {

// The program's credits.
class TfrmAbout : public FormWindow<Ui::TfrmAbout>
{
public:
    TfrmAbout();
    ~TfrmAbout() override;

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
};

extern TfrmAbout *frmAbout;

} // namespace kemlot::ui
