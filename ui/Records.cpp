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

// Builds the records window's form and writes one high-score table into it. A button that becomes
// checked calls frmKemlot->RefRecords(), which gets no argument; selectedTable() is what turns the
// checked buttons into a table number. fill() asks it again for the table's spoken name, so the
// table passed in has to be the selected one.
TfrmRecords *frmRecords = nullptr;

// Defined here because the header only declares Ui::TfrmRecords, and unique_ptr needs the whole
// type to delete it.
TfrmRecords::~TfrmRecords() = default;

TfrmRecords::TfrmRecords() = default;

void TfrmRecords::FormCreate()
{
    setUpForm();
    Ui::TfrmRecords &f = form();
    fixSize();
    setListColumns(*f.ListView1);
    hideOnClick(*f.Button1);
    setOwnButton(*f.Button1);
    // A change of selection reloads and redraws once: only the button that
    // becomes checked acts.
    const SpeedChoice speeds(*f.GroupBox1);
    const auto reload = [] { frmKemlot->RefRecords(); };
    speeds.onChosen(*this, reload);
    for (QRadioButton *button : {f.RadioButton4, f.RadioButton5})
        connect(button, &QRadioButton::toggled, this, [reload](bool checked) {
            if (checked)
                reload();
        });
    speeds.makeChoice();
    makeChoice({f.RadioButton4, f.RadioButton5});
    // What a screen reader says of the group that has no title.
    f.GroupBox2->setAccessibleName(QStringLiteral("Best or Lose"));
}

int TfrmRecords::selectedTable() const
{
    return recordTableNumber(SpeedChoice(*form().GroupBox1).level(), form().RadioButton5->isChecked());
}

void TfrmRecords::fill(const RecordTable &table)
{
    const int shown = selectedTable();
    QTableWidget &list = *form().ListView1;
    list.setAccessibleName(QStringLiteral("Records: %1, %2")
                               .arg(isLoseTable(shown) ? QStringLiteral("Lose") : QStringLiteral("Best"),
                                    QString::fromLatin1(speed((shown - 1) % SpeedCount + 1).name)));
    for (int s = 0; s < StoredSlots; ++s) {
        setCell(list, s, 1, fromCp1251(table[s].Name));
        setCell(list, s, 2, QString::number(table[s].Points));
        // A place no match has taken yet shows the table's filler, "Unknown"
        // and its default points; a screen reader says it is empty. (A cell
        // whose reading is empty reads its text instead.)
        const bool empty = table[s] == TScoreRec{QByteArray(DefaultName), defaultPoints(shown)};
        list.item(s, 1)->setData(Qt::AccessibleTextRole, empty ? QStringLiteral("empty place") : QString());
        list.item(s, 2)->setData(Qt::AccessibleTextRole, empty ? QStringLiteral("no score") : QString());
    }
}

} // namespace kemlot::ui
