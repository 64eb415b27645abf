#pragma once

#include "Platform.h"
#include "core/WindowPort.h"
#include "ui_Stat.h"

namespace kemlot {
struct StatView;
}

namespace kemlot::ui {

// The statistics window: the value each press caught, now or in the match before.
class TfrmStat : public FixedWindow, public Ui::TfrmStat
{
public:
    TfrmStat();

    void fill(const StatView &view);

private:
    void btnOKClick() { hideWindow(*this); }
};

extern TfrmStat *frmStat;

} // namespace kemlot::ui
