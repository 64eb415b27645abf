// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

#include <QStringList>

#include <QPushButton>
#include <QTextEdit>

#include <memory>

namespace Ui {
class TfrmHelp;
}

namespace kemlot::ui {

// The rules of the game.
class TfrmHelp : public FixedWindow
{
public:
    TfrmHelp();
    ~TfrmHelp() override;

    // The controls other windows reach; the rest are the form's own.
    FormControl<QTextEdit> RichEdit1{*this}; // the rules
    FormControl<QPushButton> Button1{*this};

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    // The arrow and page keys scroll the rules from the button as well.
    bool eventFilter(QObject *watched, QEvent *event) override;

    static QStringList helpText();

private:
    std::unique_ptr<Ui::TfrmHelp> ui;
};

extern TfrmHelp *frmHelp;

} // namespace kemlot::ui
