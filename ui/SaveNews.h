// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the players read of a finished match's save, where it is more than
// that the results are in the records: where they wait, and why.

#include <QString>

namespace kemlot {
struct SaveOutcome;
}

namespace kemlot::ui {

// A message window over the result: the records file's absolute path and
// how its save went.
void showSaveNews(const QString &path, const SaveOutcome &outcome);

} // namespace kemlot::ui
