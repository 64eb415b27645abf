// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui_SplScr.h"

#include <QTimer>
#include <QWidget>

namespace kemlot::ui {

// The splash window: the title picture over a status bar that plays a short
// sham loading sequence, then hands over to the game window.
class TfrmSplScr : public QWidget, public Ui::TfrmSplScr
{
public:
    TfrmSplScr();

    // The status text shown at a tick, or null where the tick changes none.
    static const char16_t *statusAt(int tick);

    int SplashTick = 0;
    QTimer Timer1;
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void Image1Click() { SplashTick = 100; }
    void showGameWindow();
};

extern TfrmSplScr *frmSplScr;

} // namespace kemlot::ui
