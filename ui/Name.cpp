// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Name.h"

#include "ui_Name.h"

#include "core/CodePage.h"
#include "ui/Main.h"

#include <QFocusEvent>
#include <QTimer>
#include <QValidator>

namespace kemlot::ui {

TfrmName *frmName = nullptr;

TfrmName::~TfrmName() = default;

namespace {

// Names are stored one byte per character: a character with no byte in the
// code page cannot be typed.
class CodePageValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override { return fitsCp1251(input) ? Acceptable : Invalid; }
};

} // namespace

TfrmName::TfrmName() = default;

void TfrmName::FormCreate()
{
    setUpForm();
    fixSize();
    // The labels take the width of their texts in the font at hand.
    form().label1->adjustSize();
    form().Label2->adjustSize();
    auto *validator = new CodePageValidator(this);
    form().edtName1->setValidator(validator);
    form().edtName2->setValidator(validator);
    form().edtName1->setAccessibleName(QStringLiteral("Player 1's name (Space)"));
    form().edtName2->setAccessibleName(QStringLiteral("Player 2's name (Enter)"));
    form().edtName1->installEventFilter(this);
    form().edtName2->installEventFilter(this);
    connect(form().btnStart, &QPushButton::clicked, this, &TfrmName::btnStartClick);
    setOwnButton(*form().btnStart);
}

// A name field selects its whole text whenever it takes the focus but by
// a click, so that typing replaces the name it holds.
bool TfrmName::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return FixedWindow::eventFilter(watched, event);
}

void TfrmName::btnStartClick()
{
    frmKemlot->game().StartMatch(toCp1251(form().edtName1->text()), toCp1251(form().edtName2->text()));
}

} // namespace kemlot::ui
