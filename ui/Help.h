// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"
#include "ui_Help.h"

#include <QStringList>

namespace kemlot::ui {

// The rules of the game.
class TfrmHelp : public FixedWindow, public Ui::TfrmHelp
{
public:
    TfrmHelp();

protected:
    // The arrow and page keys scroll the rules from the button as well.
    bool eventFilter(QObject *watched, QEvent *event) override;

    static QStringList helpText();
};

extern TfrmHelp *frmHelp;

} // namespace kemlot::ui
