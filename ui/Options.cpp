// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Options.h"

#include "ui_Options.h"

#include "core/Speed.h"
#include "ui/Choices.h"
#include "ui/Main.h"
#include "ui/WindowStack.h"

namespace kemlot::ui {

TfrmOptions *frmOptions = nullptr;

TfrmOptions::~TfrmOptions() = default;

TfrmOptions::TfrmOptions() = default;

void TfrmOptions::FormCreate()
{
    ui = std::make_unique<Ui::TfrmOptions>();
    ui->setupUi(this);
    RadioButton1 = ui->RadioButton1;
    RadioButton2 = ui->RadioButton2;
    RadioButton3 = ui->RadioButton3;
    btnAccept = ui->btnAccept;
    fixSize();
    connect(btnAccept, &QPushButton::clicked, this, &TfrmOptions::btnAcceptClick);
    setOwnButton(*btnAccept);
    makeChoice({RadioButton1, RadioButton2, RadioButton3});
}

// The keyboard starts on the speed in force, as the buttons show it.
void TfrmOptions::showEvent(QShowEvent *event)
{
    speedButton(speedLevel())->setFocus(Qt::OtherFocusReason);
    FixedWindow::showEvent(event);
}

int TfrmOptions::speedLevel() const
{
    return checkedNumber(buttons());
}

QRadioButton *TfrmOptions::speedButton(int level) const
{
    return buttons()[std::size_t(speed(level).level - 1)];
}

SpeedButtons TfrmOptions::buttons() const
{
    return speedButtons(RadioButton1.get(), RadioButton2.get(), RadioButton3.get());
}

void TfrmOptions::btnAcceptClick()
{
    // With none checked the speed stays as it is.
    if (const int level = speedLevel(); speedButton(level)->isChecked())
        frmKemlot->setSpeedLevel(level);
    hideWindow(*this);
}

// A choice not accepted goes with the dialog (its close box, Esc, or a
// match that starts): the next match runs, and is recorded, at the speed
// in force, and that is what the buttons show when the dialog comes back.
void TfrmOptions::hideEvent(QHideEvent *event)
{
    speedButton(frmKemlot->speedLevel())->setChecked(true);
    FixedWindow::hideEvent(event);
}

} // namespace kemlot::ui
