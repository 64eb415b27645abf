// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Records.h"

#include "core/CodePage.h"
#include "ui/Choices.h"
#include "ui/ListCells.h"
#include "ui/Main.h"

namespace kemlot::ui {

TfrmRecords *frmRecords = nullptr;

TfrmRecords::TfrmRecords()
{
    setupUi(this);
    fixSize();
    setListColumns(*ListView1);
    hideOnClick(*Button1);
    setOwnButton(*Button1);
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
    return recordTableNumber(checkedNumber(speedButtons(RadioButton1, RadioButton2, RadioButton3)),
                             RadioButton5->isChecked());
}

void TfrmRecords::fill(const RecordTable &table)
{
    for (int s = 0; s < StoredSlots; ++s) {
        setCell(*ListView1, s, 1, fromCp1251(table[s].Name));
        setCell(*ListView1, s, 2, QString::number(table[s].Points));
    }
}

} // namespace kemlot::ui
