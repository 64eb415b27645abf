// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Main.h"

#include "ui_Main.h"

#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "core/Speed.h"
#include "ui/About.h"
#include "ui/AccessibleMenu.h"
#include "ui/AccessibleText.h"
#include "ui/Application.h"
#include "ui/Help.h"
#include "ui/Keys.h"
#include "ui/Look.h"
#include "ui/MenuBarKeyboard.h"
#include "ui/Message.h"
#include "ui/Name.h"
#include "ui/Options.h"
#include "ui/Pictures.h"
#include "ui/Records.h"
#include "ui/Stat.h"
#include "ui/WindowStack.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QShortcut>

#include <algorithm>

namespace kemlot::ui {

TfrmKemlot *frmKemlot = nullptr;

TfrmKemlot::~TfrmKemlot() = default;

TfrmKemlot::TfrmKemlot(const QString &recordsPath)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint)
    , match(*this, recordsPath)
{
    FormCreate();
}

void TfrmKemlot::FormCreate()
{
    ui = std::make_unique<Ui::TfrmKemlot>();
    ui->setupUi(this);
    ui->Image1->setPixmap(QPixmap::fromImage(builtInPicture(QStringLiteral(":/assets/logo.bmp"), "bmp")));
    // Player 1's side is green, player 2's red.
    const QColor green = Green, red = Red, white(Qt::white), black(Qt::black);
    setLook(*ui->Label1, {"MS Sans Serif", 13, true, false, green});
    setLook(*ui->Label2, {"MS Sans Serif", 13, true, false, red});
    setLook(*ui->Edit1, {"Times New Roman", 19, true, false, black, white});
    setLook(*ui->Edit2, {"Times New Roman", 19, true, false, black, white});
    setLook(*ui->Edit3, {"MS Sans Serif", 32, false, false, black, white});
    setLook(*ui->Label3, {"Times New Roman", 19, true, false, green});
    setLook(*ui->Label4, {"Times New Roman", 19, true, false, red});
    // The client area and the menu bar above it; nothing else needs laying out yet.
    setFixedSize(ui->ClientArea->width(), ui->ClientArea->height() + ui->MainMenu1->sizeHint().height());
    // A screen reader reads what the players read: a label's text is all it
    // gets of the label, so no name takes the text's place; what each text
    // is, it learns from the description.
    ui->Label1->setAccessibleDescription(QStringLiteral("Player 1 (Space): name and presses left"));
    ui->Label2->setAccessibleDescription(QStringLiteral("Player 2 (Enter): name and presses left"));
    ui->Edit1->setAccessibleDescription(QStringLiteral("Player 1's score"));
    ui->Edit2->setAccessibleDescription(QStringLiteral("Player 2's score"));
    ui->Label3->setAccessibleDescription(QStringLiteral("Player 1's last catch"));
    ui->Label4->setAccessibleDescription(QStringLiteral("Player 2's last catch"));
    ui->Edit3->setAccessibleDescription(QStringLiteral("The running number"));
    // "Игрок1", "Игрок2" until the first match, then the players' names.
    offerText(*ui->Label1);
    offerText(*ui->Label2);
    nameMenuTitle(*ui->N3, QStringLiteral("Help")); // "?" reads as nothing
    setFocusPolicy(Qt::StrongFocus);

    Timer1.setTimerType(Qt::PreciseTimer);
    setSpeedLevel(1);
    connect(&Timer1, &QTimer::timeout, this, &TfrmKemlot::Timer1Timer);

    // F10 opens the menu bar at its first menu, as on the usual desktops.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (QAction *first = ui->MainMenu1->actions().value(0))
            openMenuForKeyboard(*ui->MainMenu1, *first);
    });

    connect(ui->N1, &QAction::triggered, this, &TfrmKemlot::N1Click);
    connect(ui->Stop1, &QAction::triggered, this, &TfrmKemlot::Stop1Click);
    connect(ui->Options1, &QAction::triggered, this, &TfrmKemlot::Options1Click);
    connect(ui->N2, &QAction::triggered, this, &TfrmKemlot::N2Click);
    connect(ui->LastGame1, &QAction::triggered, this, &TfrmKemlot::LastGame1Click);
    connect(ui->Records1, &QAction::triggered, this, &TfrmKemlot::Records1Click);
    connect(ui->Help1, &QAction::triggered, this, &TfrmKemlot::Help1Click);
    connect(ui->About1, &QAction::triggered, this, &TfrmKemlot::About1Click);

    match.Initialise();
}

void TfrmKemlot::N1Click()
{
    showWindow(*frmName);
}

void TfrmKemlot::Options1Click()
{
    showWindow(*frmOptions);
}

void TfrmKemlot::N2Click()
{
    endProgram();
}

void TfrmKemlot::endProgram()
{
    match.saveWaitingResults(Telling::Untold);
    endProcess();
}

void TfrmKemlot::tellAtFirstShow(const QString &caption, const QString &text)
{
    firstShowCaption = caption;
    firstShowText = text;
}

void TfrmKemlot::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!firstShowText.isEmpty())
        QTimer::singleShot(0, this,
                           [caption = std::exchange(firstShowCaption, {}),
                            text = std::exchange(firstShowText, {})] { showMessage(caption, text); });
}

void TfrmKemlot::LastGame1Click()
{
    showWindow(*frmStat);
    RefStat(StatKind::Now); // the current match, whichever button is checked
}

void TfrmKemlot::Records1Click()
{
    showWindow(*frmRecords);
    RefRecords();
}

void TfrmKemlot::Help1Click()
{
    showWindow(*frmHelp);
}

void TfrmKemlot::About1Click()
{
    showWindow(*frmAbout);
}

void TfrmKemlot::RefStat(StatKind kind)
{
    if (frmStat->isVisible())
        frmStat->fill(statView(match.state(), kind));
}

void TfrmKemlot::setSpeedLevel(int chosen)
{
    level = speed(chosen).level;
    Timer1.setInterval(speed(level).intervalMs);
}

void TfrmKemlot::RefRecords()
{
    // A hidden window has nothing to show: it reads the file when it shows.
    if (!frmRecords->isVisible())
        return;
    const RecordsRead read = readRecords(match.recordsPath());
    frmRecords->fill(decodeRecordTables(read.bytes)[frmRecords->selectedTable() - 1]);
    // Told once, not at every change of table.
    if (!read.refused.isEmpty() && read.refused != refusalTold)
        showMessage(QStringLiteral("Records not read"),
                    QStringLiteral("The records file\n%1\nis not read: %2.")
                        .arg(QFileInfo(match.recordsPath()).absoluteFilePath(), read.refused));
    refusalTold = read.refused;
}

// A stroke that is a menu item's shortcut belongs to the menu, whether the
// item is enabled or not; an enabled item has already taken it.
bool TfrmKemlot::isMenuShortcut(const QKeyEvent &event) const
{
    const QKeySequence stroke(event.keyCombination());
    const QList<QAction *> items = findChildren<QAction *>();
    return std::any_of(items.begin(), items.end(), [&](const QAction *item) {
        return !item->shortcut().isEmpty() && item->shortcut() == stroke;
    });
}

void TfrmKemlot::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab || isMenuShortcut(*event))
        return;
    match.KeyDown(keyCode(*event), isRepeat(*event) ? Game::Repeat::Yes : Game::Repeat::No);
}

void TfrmKemlot::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // A held key repeats as release and press pairs; only the real release re-arms it.
    if (!event->isAutoRepeat())
        match.KeyUp(keyCode(*event));
}

void TfrmKemlot::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        match.keyboardLost();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        sayNews();
    QMainWindow::changeEvent(event);
}

void TfrmKemlot::closeEvent(QCloseEvent *event)
{
    event->ignore();
    endProgram();
}

} // namespace kemlot::ui
