// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace Ui {
class TfrmName;
}

namespace kemlot::ui {

// The names dialog that starts a match.
class TfrmName : public FixedWindow
{
public:
    TfrmName();
    ~TfrmName() override;

    // The controls other windows reach; the rest are the form's own.
    FormControl<QLineEdit> edtName1{*this};
    FormControl<QLineEdit> edtName2{*this};
    FormControl<QPushButton> btnStart{*this};

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnStartClick();
    std::unique_ptr<Ui::TfrmName> ui;
};

extern TfrmName *frmName;

} // namespace kemlot::ui
