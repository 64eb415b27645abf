// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A short phrase a screen reader says at once, whatever has the keyboard:
// news of the match as it goes. Qt 6.4 has no announcement event, and its
// bridge tells a changed name or description without the new text, which
// Orca 43 then cannot say; a notification Orca reads as it shows.

class QString;
class QWidget;

namespace kemlot::ui {

// A screen reader says the text now, as a notification of the window's.
void announce(QWidget &window, const QString &text);

} // namespace kemlot::ui
