// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"
#include "ui_About.h"

namespace kemlot::ui {

// The program's credits.
class TfrmAbout : public FixedWindow, public Ui::TfrmAbout
{
public:
    TfrmAbout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TfrmAbout *frmAbout;

} // namespace kemlot::ui
