// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

#include <QStringList>

namespace Ui {
class TfrmHelp;
}

namespace kemlot::ui {

// The rules of the game.
class TfrmHelp : public FormWindow<Ui::TfrmHelp>
{
public:
    TfrmHelp();
    ~TfrmHelp() override;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    // The arrow and page keys scroll the rules from the button as well.
    bool eventFilter(QObject *watched, QEvent *event) override;

    static QStringList helpText();

private:
};

extern TfrmHelp *frmHelp;

} // namespace kemlot::ui
