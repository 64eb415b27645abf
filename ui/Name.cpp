#include "ui/Name.h"

#include "core/CodePage.h"
#include "ui/Main.h"

#include <QValidator>

namespace kemlot::ui {

TfrmName *frmName = nullptr;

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

TfrmName::TfrmName()
{
    setupUi(this);
    fixSize();
    // The labels take the width of their texts in the font at hand.
    label1->adjustSize();
    Label2->adjustSize();
    auto *validator = new CodePageValidator(this);
    edtName1->setValidator(validator);
    edtName2->setValidator(validator);
    connect(btnStart, &QPushButton::clicked, this, &TfrmName::btnStartClick);
}

void TfrmName::btnStartClick()
{
    frmKemlot->game().StartMatch(toCp1251(edtName1->text()), toCp1251(edtName2->text()));
}

} // namespace kemlot::ui
