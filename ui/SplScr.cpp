// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SplScr.h"

#include "ui_SplScr.h"

#include "core/KeyCodes.h"
#include "ui/AccessibleText.h"
#include "ui/Jpeg.h"
#include "ui/Keys.h"
#include "ui/Main.h"
#include "ui/Placement.h"
#include "ui/TaskBar.h"
#include "ui/WindowStack.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <array>

namespace kemlot::ui {

TfrmSplScr *frmSplScr = nullptr;

TfrmSplScr::~TfrmSplScr() = default;

namespace {

struct Status
{
    int tick;
    const char16_t *text;
};

// Only texts: nothing is looked for or opened.
constexpr std::array statusTexts{
    Status{1, u".\\autoexec.bat"},  Status{2, u".\\kernel32.dll"},   Status{10, u".\\keyboard.drv"},
    Status{15, u".\\internat.exe"}, Status{20, u".\\avp32cfg.dll"},  Status{25, u".\\porno.gif"},
    Status{35, u".\\rx34.dll"},     Status{55, u".\\paint.exe"},     Status{58, u".\\photoshop70.exe"},
    Status{61, u".\\command.com"},  Status{64, u".\\byte\\bit.bat"}, Status{67, u".\\directX90.lnk"},
    Status{70, u".\\OpenGL.bat"},   Status{75, u".\\ХренВам.дам"},   Status{80, u".\\VUSK_tolmar.dll"},
    Status{90, u"That Is All!"},
};

} // namespace

TfrmSplScr::TfrmSplScr()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    FormCreate();
}

void TfrmSplScr::FormCreate()
{
    ui = std::make_unique<Ui::TfrmSplScr>();
    ui->setupUi(this);
    setFixedSize(size());
    setFocusPolicy(Qt::StrongFocus);
    ui->Image1->setPixmap(QPixmap::fromImage(titlePicture()));
    offerText(*ui->Panel2); // one of the loading texts is Russian
    SplashTick = 0;
    placeAtCreation(*this);
    skipTaskBar(*this); // the game window has the program's entry
    Timer1.setInterval(TickMs);
    connect(&Timer1, &QTimer::timeout, this, &TfrmSplScr::Timer1Timer);
    Timer1.start(); // until the sequence has ended
}

const char16_t *TfrmSplScr::statusAt(int tick)
{
    for (const Status &status : statusTexts)
        if (status.tick == tick)
            return status.text;
    return nullptr;
}

void TfrmSplScr::Timer1Timer()
{
    ++SplashTick;
    if (const char16_t *text = statusAt(SplashTick))
        ui->Panel2->setText(QString::fromUtf16(text));
    else if (SplashTick == ShowGameTick)
        showGameWindow();
    if (SplashTick >= EndTick) {
        if (!frmKemlot->isVisible())
            showGameWindow();
        hideWindow(*this);
        // Nothing is left for it to do: the game window is up, and it stays
        // up for as long as the program runs. An idle program sleeps.
        Timer1.stop();
    }
}

// The game window takes the keyboard; the splash stays above it, also where
// no window manager keeps it there.
void TfrmSplScr::showGameWindow()
{
    showWindow(*frmKemlot);
    if (isVisible())
        raiseWithoutKeyboard(*this);
}

void TfrmSplScr::keyPressEvent(QKeyEvent *event)
{
    if (keyCode(*event) == KeyEscape)
        frmKemlot->endProgram();
}

void TfrmSplScr::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && ui->Image1->geometry().contains(event->position().toPoint()))
        Image1Click();
}

void TfrmSplScr::closeEvent(QCloseEvent *event)
{
    // The splash is the main window: closing it ends the program.
    event->accept();
    frmKemlot->endProgram();
}

} // namespace kemlot::ui
