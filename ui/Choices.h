// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Groups of radio buttons: the speeds' group read as a level, and every
// group reached by Tab and moved along by the arrows.

#include "core/SpeedCount.h"

#include <QRadioButton>

#include <QList>

#include <array>

namespace kemlot::ui {

// A group of radio buttons as the keyboard meets it on the usual desktops:
// Tab reaches it at its checked button (the others take the keyboard by a
// click or an arrow only), and every arrow moves the choice along the
// group, in its order, whichever way the buttons stand: Up and Left to the
// one before, Down and Right to the one after, stopping at the ends.
void makeChoice(const QList<QRadioButton *> &group);

// The speed buttons of a window's form, one for each speed of the list, in
// its order: in the form's group, the button of level n is "RadioButton<n>".
class SpeedChoice
{
public:
    explicit SpeedChoice(const QWidget &group);

    // The level of the checked button; the slowest while none is checked.
    int level() const;
    QRadioButton &button(int level) const;
    // Makes the buttons one choice for the keyboard (see makeChoice).
    void makeChoice() const;
    // Runs the handler when a speed button becomes checked, not when the
    // checked one is clicked again.
    template <class Handler> void onChosen(QObject &context, Handler handler) const
    {
        for (QRadioButton *b : buttons)
            QObject::connect(b, &QRadioButton::toggled, &context, [handler](bool checked) {
                if (checked)
                    handler();
            });
    }

private:
    std::array<QRadioButton *, SpeedCount> buttons{};
};

} // namespace kemlot::ui
