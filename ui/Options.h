// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Choices.h"
#include "ui/FixedWindow.h"

#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace Ui {
class TfrmOptions;
}

namespace kemlot::ui {

// The options dialog: the speed of the running number.
class TfrmOptions : public FixedWindow
{
public:
    TfrmOptions();
    ~TfrmOptions() override;

    // 1 Hard, 2 medium, 3 easy: the button checked now, accepted or not.
    int speedLevel() const;
    // The button of a speed level.
    QRadioButton *speedButton(int level) const;

    // The controls other windows reach; the rest are the form's own.
    FormControl<QRadioButton> RadioButton1{*this}; // Hard
    FormControl<QRadioButton> RadioButton2{*this}; // medium
    FormControl<QRadioButton> RadioButton3{*this}; // easy
    FormControl<QPushButton> btnAccept{*this};

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SpeedButtons buttons() const;
    void btnAcceptClick();
    std::unique_ptr<Ui::TfrmOptions> ui;
};

extern TfrmOptions *frmOptions;

} // namespace kemlot::ui
