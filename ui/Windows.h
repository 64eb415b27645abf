// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>

namespace kemlot::ui {

class TfrmSplScr;
class TfrmKemlot;
class TfrmOptions;
class TfrmWin;
class TfrmStat;
class TfrmName;
class TfrmRecords;
class TfrmAbout;
class TfrmHelp;

// All nine windows of the program, each created once and hidden, in the
// order the program starts them; each sets its global frm... pointer. They
// live until this object goes, which clears the pointers again.
class Windows
{
public:
    explicit Windows(const QString &recordsPath);
    ~Windows();
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    std::unique_ptr<TfrmSplScr> splScr;
    std::unique_ptr<TfrmKemlot> kemlot;
    std::unique_ptr<TfrmOptions> options;
    std::unique_ptr<TfrmWin> win;
    std::unique_ptr<TfrmStat> stat;
    std::unique_ptr<TfrmName> name;
    std::unique_ptr<TfrmRecords> records;
    std::unique_ptr<TfrmAbout> about;
    std::unique_ptr<TfrmHelp> help;
};

} // namespace kemlot::ui
