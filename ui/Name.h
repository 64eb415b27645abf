// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

namespace Ui {
class TfrmName;
}

namespace kemlot::ui {

// The names dialog that starts a match.
class TfrmName : public FormWindow<Ui::TfrmName>
{
public:
    TfrmName();
    ~TfrmName() override;

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnStartClick();
};

extern TfrmName *frmName;

} // namespace kemlot::ui
