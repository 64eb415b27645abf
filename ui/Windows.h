// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>

namespace kemlot::ui {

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

private:
    struct All;
    std::unique_ptr<All> all;
};

} // namespace kemlot::ui
