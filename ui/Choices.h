// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading a group of radio buttons.

#include <QRadioButton>

#include <initializer_list>

namespace kemlot::ui {

// The number, counted from 1, of the group's checked button; the last
// button's while none is checked.
inline int checkedNumber(std::initializer_list<const QRadioButton *> group)
{
    int number = 0;
    for (const QRadioButton *button : group) {
        ++number;
        if (button->isChecked())
            return number;
    }
    return number;
}

} // namespace kemlot::ui
