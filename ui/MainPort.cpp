// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The game window as the rules reach it: the texts they set, the timer,
// the menu items, the dialogs they show and hide.

#include "ui/Main.h"

#include "ui_Main.h"

#include "core/CodePage.h"
#include "ui/Announcement.h"
#include "ui/Name.h"
#include "ui/Options.h"
#include "ui/Placement.h"
#include "ui/SaveNews.h"
#include "ui/Stat.h"
#include "ui/Win.h"
#include "ui/WindowStack.h"

#include <iterator>
#include <utility>

namespace kemlot::ui {

void TfrmKemlot::setText(Display display, const QByteArray &bytes)
{
    QLabel *const shown[] = {ui->Edit3,  ui->Label1, ui->Label2, ui->Label3,
                             ui->Label4, ui->Edit1,  ui->Edit2}; // in Display's order
    static_assert(std::size(shown) == static_cast<std::size_t>(Display::Score2) + 1);
    QLabel *label = shown[static_cast<int>(display)];
    label->setText(fromCp1251(bytes));
    // The caught values are sized to their text.
    if (display == Display::Caught1 || display == Display::Caught2)
        label->adjustSize();
}

void TfrmKemlot::setTimerEnabled(bool enabled)
{
    if (!enabled)
        Timer1.stop();
    else if (!Timer1.isActive())
        Timer1.start();
}

void TfrmKemlot::setMenuEnabled(MenuItem item, bool enabled)
{
    switch (item) {
    case MenuItem::Start:
        ui->N1->setEnabled(enabled);
        break;
    case MenuItem::Stop:
        ui->Stop1->setEnabled(enabled);
        break;
    case MenuItem::Options:
        ui->Options1->setEnabled(enabled);
        break;
    }
}

void TfrmKemlot::centreGameWindow()
{
    placeAtCreation(*this);
}

// A screen reader leaves a label's changes unsaid; the match's news it says
// as an announcement. News that comes while another window has the keyboard
// (the names dialog, as the match starts) waits until this one has it, or
// the screen reader would say it before it says the window.
void TfrmKemlot::tellMatch(const QByteArray &news)
{
    newsToSay = fromCp1251(news);
    if (isActiveWindow())
        sayNews();
}

void TfrmKemlot::sayNews()
{
    if (!newsToSay.isEmpty())
        announce(*this, std::exchange(newsToSay, {}));
}

void TfrmKemlot::setResultText(const QByteArray &text, const QByteArray &scores)
{
    frmWin->setResult(fromCp1251(text), fromCp1251(scores));
}

// A message about the save may come up over the result straight after: the
// result then takes the keyboard once that one goes.
void TfrmKemlot::showResultDialog()
{
    showWindowKeyboardLater(*frmWin);
}

void TfrmKemlot::hideNamesDialog()
{
    hideWindow(*frmName);
}

void TfrmKemlot::hideOptionsDialog()
{
    hideWindow(*frmOptions);
}

bool TfrmKemlot::statOldChecked() const
{
    return frmStat->oldChecked();
}

bool TfrmKemlot::statNowChecked() const
{
    return frmStat->nowChecked();
}

void TfrmKemlot::tellRecords(const QString &path, const SaveOutcome &outcome)
{
    showSaveNews(path, outcome);
}

} // namespace kemlot::ui
