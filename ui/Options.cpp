#include "Options.h"

#include "Main.h"

namespace kemlot::ui {

TfrmOptions *frmOptions = nullptr;

TfrmOptions::TfrmOptions()
{
    setupUi(this);
    fixSize();
    connect(btnAccept, &QPushButton::clicked, this, &TfrmOptions::btnAcceptClick);
}

int TfrmOptions::speedLevel() const
{
    if (RadioButton1->isChecked())
        return 1;
    if (RadioButton2->isChecked())
        return 2;
    return 3;
}

void TfrmOptions::btnAcceptClick()
{
    // Hard steps every 10 ms, medium every 20, easy every 30.
    if (RadioButton1->isChecked())
        frmKemlot->Timer1.setInterval(10);
    else if (RadioButton2->isChecked())
        frmKemlot->Timer1.setInterval(20);
    else if (RadioButton3->isChecked())
        frmKemlot->Timer1.setInterval(30);
    hideWindow(*this);
}

} // namespace kemlot::ui
