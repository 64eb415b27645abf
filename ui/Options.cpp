// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Options.h"

#include "ui_Options.h"

#include "ui/Choices.h"
#include "ui/Main.h"
#include "ui/WindowStack.h"

namespace kemlot::ui {

TfrmOptions *frmOptions = nullptr;

TfrmOptions::~TfrmOptions() = default;

TfrmOptions::TfrmOptions() = default;

void TfrmOptions::FormCreate()
{
    setUpForm();
    fixSize();
    connect(form().btnAccept, &QPushButton::clicked, this, &TfrmOptions::btnAcceptClick);
    setOwnButton(*form().btnAccept);
    speeds().makeChoice();
}

// The keyboard starts on the speed in force, as the buttons show it.
void TfrmOptions::showEvent(QShowEvent *event)
{
    const SpeedChoice choice = speeds();
    choice.button(choice.level()).setFocus(Qt::OtherFocusReason);
    FixedWindow::showEvent(event);
}

int TfrmOptions::speedLevel() const
{
    return speeds().level();
}

SpeedChoice TfrmOptions::speeds() const
{
    return SpeedChoice(*form().GroupBox1);
}

void TfrmOptions::btnAcceptClick()
{
    // With none checked the speed stays as it is.
    const SpeedChoice choice = speeds();
    if (const int level = choice.level(); choice.button(level).isChecked())
        frmKemlot->setSpeedLevel(level);
    hideWindow(*this);
}

// A choice not accepted goes with the dialog (its close box, Esc, or a
// match that starts): the next match runs, and is recorded, at the speed
// in force, and that is what the buttons show when the dialog comes back.
void TfrmOptions::hideEvent(QHideEvent *event)
{
    speeds().button(frmKemlot->speedLevel()).setChecked(true);
    FixedWindow::hideEvent(event);
}

} // namespace kemlot::ui
