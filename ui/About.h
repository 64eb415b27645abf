// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/FixedWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace Ui {
class TfrmAbout;
}

namespace kemlot::ui {

// The program's credits.
class TfrmAbout : public FixedWindow
{
public:
    TfrmAbout();
    ~TfrmAbout() override;

    // The controls other windows reach; the rest are the form's own.
    FormControl<QLabel> Image1{*this};        // the title picture
    FormControl<QPlainTextEdit> Memo1{*this}; // the program's name and version
    FormControl<QFrame> Bevel1{*this};        // a line between
    FormControl<QPlainTextEdit> Memo2{*this}; // "Made by:" and who
    FormControl<QFrame> Bevel2{*this};        // a line between
    FormControl<QPlainTextEdit> Memo3{*this}; // the licence
    FormControl<QPushButton> Button1{*this};

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

extern TfrmAbout *frmAbout;

} // namespace kemlot::ui
