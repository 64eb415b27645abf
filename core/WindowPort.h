// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace kemlot {

// The texts of the game window that the rules set.
enum class Display {
    Counter,  // the running number in the centre
    Heading1, // "name (presses left)"
    Heading2,
    Caught1, // the value caught by the last press
    Caught2,
    Score1,
    Score2,
};

// The menu items whose enabled state follows the match.
enum class MenuItem { Start, Stop, Options };

enum class StatKind { Old = 1, Now = 2 };

struct SaveOutcome; // core/RecordsFile.h

// Everything the rules ask of the windows. The game window implements it;
// tests record the calls in order. Texts are Windows-1251 bytes.
class WindowPort
{
public:
    virtual ~WindowPort() = default;

    virtual void setText(Display display, const QByteArray &text) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setMenuEnabled(MenuItem item, bool enabled) = 0;
    virtual void centreGameWindow() = 0;
    // What a player who cannot see the window hears of the match as it
    // goes: its start, each press as it lands, its stop. One short phrase
    // each, never the running number.
    virtual void tellMatch(const QByteArray &news) = 0;

    // Who won, as the result dialog shows it, and both players' scores, for
    // a screen reader: the dialog shows no scores.
    virtual void setResultText(const QByteArray &text, const QByteArray &scores) = 0;
    virtual void showResultDialog() = 0;
    virtual void hideNamesDialog() = 0;
    virtual void hideOptionsDialog() = 0;

    // The statistics window's "Old" and "Now" buttons, and its refresh,
    // which does nothing while that window is hidden.
    virtual bool statOldChecked() const = 0;
    virtual bool statNowChecked() const = 0;
    virtual void refreshStatistics(StatKind kind) = 0;

    // The speed the match runs at, accepted in the options dialog: 1 Hard,
    // 2 medium, 3 easy.
    virtual int speedLevel() const = 0;
    // Reloads the records and redraws an open records window.
    virtual void refreshRecords() = 0;
    // Tells the players what became of a finished match's results in the
    // records file (its absolute path) where it is more than that they
    // were saved.
    virtual void tellRecords(const QString &path, const SaveOutcome &outcome) = 0;
};

} // namespace kemlot
