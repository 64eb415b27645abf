#include "ui/Win.h"

#include "ui/Look.h"

namespace kemlot::ui {

TfrmWin *frmWin = nullptr;

TfrmWin::TfrmWin()
{
    setupUi(this);
    fixSize();
    setLook(*Label1, {"Times New Roman", 19, true, true, QColor(0x00, 0x80, 0x80)});
    hideOnClick(*btnOK);
}

void TfrmWin::setResult(const QString &text)
{
    Label1->setText(text);
    Label1->adjustSize();
}

// The label is sized to its text, also to the one it has from its form; done
// when first shown, so that start-up does not load the label's font for it.
void TfrmWin::showEvent(QShowEvent *event)
{
    Label1->adjustSize();
    FixedWindow::showEvent(event);
}

} // namespace kemlot::ui
