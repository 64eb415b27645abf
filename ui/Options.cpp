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
    return checkedNumber({RadioButton1, RadioButton2, RadioButton3});
}

QRadioButton *TfrmOptions::speedButton(int level) const
{
    QRadioButton *const buttons[] = {RadioButton1, RadioButton2, RadioButton3};
    return buttons[speed(level).level - 1];
}

void TfrmOptions::btnAcceptClick()
{
    // With none checked the speed stays as it is.
    if (const int level = speedLevel(); speedButton(level)->isChecked())
        frmKemlot->setSpeedLevel(level);
    hideWindow(*this);
}

} // namespace kemlot::ui
