// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Help.h"

#include "ui_Help.h"

#include <QApplication>
#include <QKeyEvent>

namespace kemlot::ui {

// Shows the rules in a fixed-size window and lets them scroll while its button keeps the focus.
// The base class's buildForm runs FormCreate, which makes the generated form and hands its
// controls to the FormControl members. It also installs this object as the button's event filter,
// and that filter passes the scrolling keys to the text box.
TfrmHelp *frmHelp = nullptr;

// Defined here because the unique_ptr can delete Ui::TfrmHelp only where that type is complete,
// which the header's forward declaration does not make it.
TfrmHelp::~TfrmHelp() = default;

TfrmHelp::TfrmHelp() = default;

void TfrmHelp::FormCreate()
{
    setUpForm();
    fixSize();
    form().RichEdit1->setPlainText(helpText().join(QLatin1Char('\n')));
    // A screen reader reads a dialog's description as it comes up: the
    // rules whole. Then the keyboard walks them line by line with a caret.
    setAccessibleDescription(form().RichEdit1->toPlainText());
    hideOnClick(*form().Button1);
    setOwnButton(*form().Button1);
    form().Button1->installEventFilter(this);
}

// Each opening reads from the top: the caret on the first line, the
// keyboard in the text.
void TfrmHelp::showEvent(QShowEvent *event)
{
    form().RichEdit1->moveCursor(QTextCursor::Start);
    form().RichEdit1->setFocus();
    FixedWindow::showEvent(event);
}

bool TfrmHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == form().Button1 && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            QApplication::sendEvent(form().RichEdit1, event);
            return true;
        default:
            break;
        }
    }
    return FixedWindow::eventFilter(watched, event);
}

// Sentences are split over several strings, and FormCreate joins them with newlines, so each split
// shows as a line break.
QStringList TfrmHelp::helpText()
{
    // The trailing blanks belong to the lines.
    return {
        QStringLiteral("Vusk Tolmar v1.0  "),
        QStringLiteral("---------------------------"),
        QStringLiteral("The purpose of game:"),
        QStringLiteral("To collect a maximum quantity of points."),
        QStringLiteral("Rules of game:"),
        QStringLiteral("1) At start of game (Ctrl+A) it is necessary to "),
        QStringLiteral("enter names for both players."),
        QStringLiteral("2) Each player has 10 pressing: "),
        QStringLiteral("For the first player - a key a Space; "),
        QStringLiteral("For the second player - key Enter."),
        QStringLiteral("3) By pressing by the player of the key, his "),
        QStringLiteral("account "),
        QStringLiteral("points which run in the centre of a game "),
        QStringLiteral("window are transferred."),
        QStringLiteral("4) If the player collects 333 points his sum "),
        QStringLiteral("is nulled."),
    };
}

} // namespace kemlot::ui
