// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmSplScr;
}

namespace kemlot::ui {

// The splash window: the title picture over a status bar that plays a short
// sham loading sequence, then hands over to the game window.
class TfrmSplScr : public QWidget
{
public:
    TfrmSplScr();
    ~TfrmSplScr() override;

    // The status text shown at a tick, or null where the tick changes none.
    static const char16_t *statusAt(int tick);

    // The sequence: a tick every TickMs; the game window shows at
    // ShowGameTick, the splash hides at EndTick.
    static constexpr int TickMs = 100;
    static constexpr int ShowGameTick = 50;
    static constexpr int EndTick = 100;

    int SplashTick = 0;
    QTimer Timer1; // the splash timer
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void Image1Click() { SplashTick = EndTick; }
    void showGameWindow();
    std::unique_ptr<Ui::TfrmSplScr> ui;
};

extern TfrmSplScr *frmSplScr;

} // namespace kemlot::ui
