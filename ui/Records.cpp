#include "Records.h"

#include "ListCells.h"
#include "Main.h"
#include "core/CodePage.h"

namespace kemlot::ui {

TfrmRecords *frmRecords = nullptr;

TfrmRecords::TfrmRecords()
{
    setupUi(this);
    fixSize();
    setListColumns(*ListView1);
    connect(Button1, &QPushButton::clicked, this, &TfrmRecords::Button1Click);
    // A change of selection reloads and redraws once: only the button that
    // becomes checked acts.
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
        connect(button, &QRadioButton::toggled, this, [](bool checked) {
            if (checked)
                frmKemlot->RefRecords();
        });
}

int TfrmRecords::selectedTable() const
{
    const int speed = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 2 : 3;
    return recordTableNumber(speed, RadioButton5->isChecked());
}

void TfrmRecords::fill(const RecordTable &table)
{
    for (int s = 0; s < StoredSlots; ++s) {
        setCell(*ListView1, s, 1, fromCp1251(table[s].Name));
        setCell(*ListView1, s, 2, QString::number(table[s].Points));
    }
}

} // namespace kemlot::ui
