// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace kemlot::ui {

// A message window of its own: modeless, with an "OK" that closes it. Each
// call brings up a new one, which goes away for good once closed; the
// keyboard then goes back to the frontmost of the other windows.
void showMessage(const QString &caption, const QString &text);

// Takes away every message window still up, as the program ends.
void closeMessages();

} // namespace kemlot::ui
