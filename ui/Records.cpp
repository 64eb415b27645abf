// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Records.h"

#include "ui_Records.h"

#include "core/CodePage.h"
#include "ui/Choices.h"
#include "ui/ListCells.h"
#include "ui/Main.h"

namespace kemlot::ui {

TfrmRecords *frmRecords = nullptr;

TfrmRecords::~TfrmRecords() = default;

TfrmRecords::TfrmRecords()
{
    ui = std::make_unique<Ui::TfrmRecords>();
    ui->setupUi(this);
    ListView1 = ui->ListView1;
    Button1 = ui->Button1;
    GroupBox1 = ui->GroupBox1;
    RadioButton1 = ui->RadioButton1;
    RadioButton2 = ui->RadioButton2;
    RadioButton3 = ui->RadioButton3;
    GroupBox2 = ui->GroupBox2;
    RadioButton4 = ui->RadioButton4;
    RadioButton5 = ui->RadioButton5;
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
