// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Win.h"

#include "ui_Win.h"

#include "ui/AccessibleText.h"
#include "ui/Keys.h"
#include "ui/Look.h"

namespace kemlot::ui {

TfrmWin *frmWin = nullptr;

TfrmWin::~TfrmWin() = default;

TfrmWin::TfrmWin()
{
    readAsAlert();
    // It comes up at the end of a match, under the players' fingers.
    guardKeysAfterShow(*this, KeyGuardMs);
}

void TfrmWin::FormCreate()
{
    setUpForm();
    fixSize();
    setLook(*form().Label1, {"Times New Roman", 19, true, true, Teal});
    hideOnClick(*form().btnOK);
    setOwnButton(*form().btnOK);
    form().Label1->setAccessibleDescription(QStringLiteral("The result of the match"));
    offerText(*form().Label1); // "Победил ..." in Russian
}

void TfrmWin::setResult(const QString &text, const QString &scores)
{
    form().Label1->setText(text);
    form().Label1->adjustSize();
    // An alert's description is read with it, after who won.
    setAccessibleDescription(scores);
}

// The label is sized to its text, also to the one it has from its form; done
// when first shown, so that start-up does not load the label's font for it.
void TfrmWin::showEvent(QShowEvent *event)
{
    form().Label1->adjustSize();
    FixedWindow::showEvent(event);
}

} // namespace kemlot::ui
