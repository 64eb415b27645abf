// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Options.h"

#include "core/Speed.h"
#include "ui/Choices.h"
#include "ui/Main.h"
#include "ui/WindowStack.h"

namespace kemlot::ui {

TfrmOptions *frmOptions = nullptr;

TfrmOptions::TfrmOptions()
{
    setupUi(this);
    fixSize();
    connect(btnAccept, &QPushButton::clicked, this, &TfrmOptions::btnAcceptClick);
    setOwnButton(*btnAccept);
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
    return speedButtons(RadioButton1, RadioButton2, RadioButton3);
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
