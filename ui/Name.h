#pragma once

#include "ui/FixedWindow.h"
#include "ui_Name.h"

namespace kemlot::ui {

// The names dialog that starts a match.
class TfrmName : public FixedWindow, public Ui::TfrmName
{
public:
    TfrmName();

protected:
    // "Start" is the default button: Enter anywhere in the dialog presses it.
    QPushButton *enterButton() const override { return btnStart; }

private:
    void btnStartClick();
};

extern TfrmName *frmName;

} // namespace kemlot::ui
