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
    QLabel *Image1 = nullptr;        // the title picture
    QPlainTextEdit *Memo1 = nullptr; // the program's name and version
    QFrame *Bevel1 = nullptr;        // a line between
    QPlainTextEdit *Memo2 = nullptr; // "Made by:" and who
    QFrame *Bevel2 = nullptr;        // a line between
    QPlainTextEdit *Memo3 = nullptr; // the licence
    QPushButton *Button1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

extern TfrmAbout *frmAbout;

} // namespace kemlot::ui
