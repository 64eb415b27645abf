// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/RecordTables.h"
#include "ui/FixedWindow.h"

namespace Ui {
class TfrmRecords;
}

namespace kemlot::ui {

// The records window: one of the six high-score tables.
class TfrmRecords : public FormWindow<Ui::TfrmRecords>
{
public:
    TfrmRecords();
    ~TfrmRecords() override;

    // The table the two groups select, 1..6.
    int selectedTable() const;
    void fill(const RecordTable &table);

protected:
    void FormCreate() override;
};

extern TfrmRecords *frmRecords;

} // namespace kemlot::ui
