#include "Win.h"

namespace kemlot::ui {

TfrmWin *frmWin = nullptr;

TfrmWin::TfrmWin()
{
    setupUi(this);
    fixSize();
    setLook(*Label1, {"Times New Roman", 19, true, true, QColor(0x00, 0x80, 0x80)});
    Label1->adjustSize(); // sized to its text, from the start
    connect(btnOK, &QPushButton::clicked, this, &TfrmWin::btnOKClick);
}

} // namespace kemlot::ui
