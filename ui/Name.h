// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"
#include "ui_Name.h"

namespace kemlot::ui {

// The names dialog that starts a match.
class TfrmName : public FixedWindow, public Ui::TfrmName
{
public:
    TfrmName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnStartClick();
};

extern TfrmName *frmName;

} // namespace kemlot::ui
