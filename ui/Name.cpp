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
    ui = std::make_unique<Ui::TfrmName>();
    ui->setupUi(this);
    edtName1 = ui->edtName1;
    edtName2 = ui->edtName2;
    btnStart = ui->btnStart;
    fixSize();
    // The labels take the width of their texts in the font at hand.
    ui->label1->adjustSize();
    ui->Label2->adjustSize();
    auto *validator = new CodePageValidator(this);
    edtName1->setValidator(validator);
    edtName2->setValidator(validator);
    edtName1->setAccessibleName(QStringLiteral("Player 1's name (Space)"));
    edtName2->setAccessibleName(QStringLiteral("Player 2's name (Enter)"));
    edtName1->installEventFilter(this);
    edtName2->installEventFilter(this);
    connect(btnStart, &QPushButton::clicked, this, &TfrmName::btnStartClick);
    setOwnButton(*btnStart);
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
    frmKemlot->game().StartMatch(toCp1251(edtName1->text()), toCp1251(edtName2->text()));
}

} // namespace kemlot::ui
