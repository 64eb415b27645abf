// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Records.h"

#include "ui_Records.h"

#include "core/CodePage.h"
#include "core/Speed.h"
#include "ui/Choices.h"
#include "ui/ListCells.h"
#include "ui/Main.h"

namespace kemlot::ui {

TfrmRecords *frmRecords = nullptr;

TfrmRecords::~TfrmRecords() = default;

TfrmRecords::TfrmRecords() = default;

void TfrmRecords::FormCreate()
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
    for (QRadioButton *button :
         {RadioButton1.get(), RadioButton2.get(), RadioButton3.get(), RadioButton4.get(), RadioButton5.get()})
        connect(button, &QRadioButton::toggled, this, [](bool checked) {
            if (checked)
                frmKemlot->RefRecords();
        });
    makeChoice({RadioButton1, RadioButton2, RadioButton3});
    makeChoice({RadioButton4, RadioButton5});
    // What a screen reader says of the table and of the group that has no title.
    GroupBox2->setAccessibleName(QStringLiteral("Best or Lose"));
}

int TfrmRecords::selectedTable() const
{
    return recordTableNumber(
        checkedNumber(speedButtons(RadioButton1.get(), RadioButton2.get(), RadioButton3.get())),
        RadioButton5->isChecked());
}

void TfrmRecords::fill(const RecordTable &table)
{
    const int shown = selectedTable();
    ListView1->setAccessibleName(
        QStringLiteral("Records: %1, %2")
            .arg(isLoseTable(shown) ? QStringLiteral("Lose") : QStringLiteral("Best"),
                 QString::fromLatin1(speed((shown - 1) % SpeedCount + 1).name)));
    for (int s = 0; s < StoredSlots; ++s) {
        setCell(*ListView1, s, 1, fromCp1251(table[s].Name));
        setCell(*ListView1, s, 2, QString::number(table[s].Points));
        // A place no match has taken yet shows the table's filler, "Unknown"
        // and its default points; a screen reader says it is empty. (A cell
        // whose reading is empty reads its text instead.)
        const bool empty = table[s] == TScoreRec{QByteArray(DefaultName), defaultPoints(shown)};
        ListView1->item(s, 1)->setData(Qt::AccessibleTextRole,
                                       empty ? QStringLiteral("empty place") : QString());
        ListView1->item(s, 2)->setData(Qt::AccessibleTextRole,
                                       empty ? QStringLiteral("no score") : QString());
    }
}

} // namespace kemlot::ui
