#pragma once

#include "Platform.h"
#include "ui_Win.h"

namespace kemlot::ui {

// The result dialog that names the winner.
class TfrmWin : public FixedWindow, public Ui::TfrmWin
{
public:
    TfrmWin();

private:
    void btnOKClick() { hideWindow(*this); }
};

extern TfrmWin *frmWin;

} // namespace kemlot::ui
