// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading a group of radio buttons.

#include "core/SpeedCount.h"

#include <QRadioButton>

#include <array>
#include <initializer_list>

namespace kemlot::ui {

// The number, counted from 1, of the group's checked button; the last
// button's while none is checked.
template <typename Group> int checkedNumber(const Group &group)
{
    int number = 0;
    for (const QRadioButton *button : group) {
        ++number;
        if (button->isChecked())
            return number;
    }
    return number;
}
inline int checkedNumber(std::initializer_list<const QRadioButton *> group)
{
    return checkedNumber<std::initializer_list<const QRadioButton *>>(group);
}

// A window's buttons for the speeds, Hard first: exactly one for each speed.
using SpeedButtons = std::array<QRadioButton *, SpeedCount>;
template <typename... Buttons> SpeedButtons speedButtons(Buttons *...buttons)
{
    static_assert(sizeof...(Buttons) == SpeedCount, "a window needs a button for each speed");
    return {buttons...};
}

} // namespace kemlot::ui
