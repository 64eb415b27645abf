#include "Win.h"

namespace kemlot::ui {

TfrmWin *frmWin = nullptr;

TfrmWin::TfrmWin()
{
    setupUi(this);
    fixSize();
    connect(btnOK, &QPushButton::clicked, this, &TfrmWin::btnOKClick);
}

} // namespace kemlot::ui
