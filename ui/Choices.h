// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading a group of radio buttons, and reaching it by Tab.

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

// A group of radio buttons as the keyboard meets it on the usual desktops:
// Tab reaches it at its checked button (the others take the keyboard by a
// click or an arrow only), and every arrow moves the choice along the
// group, in its order, whichever way the buttons stand: Up and Left to the
// one before, Down and Right to the one after, stopping at the ends.
void makeChoice(std::initializer_list<QRadioButton *> group);

// A window's buttons for the speeds, Hard first: exactly one for each speed.
using SpeedButtons = std::array<QRadioButton *, SpeedCount>;
template <typename... Buttons> SpeedButtons speedButtons(Buttons *...buttons)
{
    static_assert(sizeof...(Buttons) == SpeedCount, "a window needs a button for each speed");
    return {buttons...};
}

} // namespace kemlot::ui
