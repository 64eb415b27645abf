// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Game.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

// A window port that writes down every call in order, keeps the last text of
// each display, and takes the statistics and speed selections from the test.
class RecordingPort : public kemlot::WindowPort
{
public:
    void setText(kemlot::Display display, const QByteArray &text) override
    {
        texts[display] = text;
        // Latin-1 turns each byte into the one character of the same number, so no Windows-1251
        // byte is lost, but Cyrillic does not read as such: byte 0xC0 is logged as U+00C0. The
        // bytes themselves are in texts.
        log.append("text " + name(display) + " " + QString::fromLatin1(text));
    }
    void setTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        log.append(enabled ? "timer on" : "timer off");
    }
    void setMenuEnabled(kemlot::MenuItem item, bool enabled) override
    {
        menu[item] = enabled;
        log.append("menu " + name(item) + (enabled ? " on" : " off"));
    }
    void centreGameWindow() override { log.append("centre"); }
    void tellMatch(const QByteArray &news) override { log.append("news " + QString::fromLatin1(news)); }
    // The log gets only the bare word, to fix the place of the call among the others; what was
    // said is read from resultText and scoresText, which the next call overwrites.
    void setResultText(const QByteArray &text, const QByteArray &scores) override
    {
        resultText = text;
        scoresText = scores;
        log.append("result");
    }
    void showResultDialog() override { log.append("show result"); }
    void hideNamesDialog() override { log.append("hide names"); }
    void hideOptionsDialog() override { log.append("hide options"); }
    bool statOldChecked() const override { return statOld; }
    // Derived from the one flag, so exactly one of the two buttons is checked. Neither query is
    // logged.
    bool statNowChecked() const override { return !statOld; }
    // Reads the match through game, which must be set before the rules can ask for a refresh.
    void refreshStatistics(kemlot::StatKind kind) override
    {
        // What the list would show at this very moment.
        lastStat = kemlot::statView(game->state(), kind);
        log.append(kind == kemlot::StatKind::Old ? "refreshStatistics old" : "refreshStatistics now");
    }
    // Unlike the two button queries, this one is logged, so when and how often the rules ask for
    // the speed shows in the log.
    int speedLevel() const override
    {
        log.append("speed");
        return speed;
    }
    void refreshRecords() override { log.append("refreshRecords"); }
    // Makes a single log entry, its parts in a fixed order, each left out where its field is
    // empty.
    void tellRecords(const QString &path, const kemlot::SaveOutcome &outcome) override
    {
        const kemlot::SaveStatus &status = outcome.status;
        QString entry = (status.saved ? "saved " : "not saved ") + path;
        // An empty keptIn means the results are lost, and notKept then says why: "not saved PATH:
        // REASON; lost: WHY", else "not saved PATH: REASON; kept in FOLDER".
        if (!status.saved)
            entry +=
                ": " + status.reason +
                (outcome.keptIn.isEmpty() ? "; lost: " + outcome.notKept : "; kept in " + outcome.keptIn);
        if (!status.unsure.isEmpty())
            entry += "; unsure: " + status.unsure;
        if (!status.damagedCopy.isEmpty())
            entry += "; damaged, copied to " + status.damagedCopy;
        if (!outcome.setAside.isEmpty())
            entry += "; set aside: " + outcome.setAside.join(", ");
        // Wendy with 900 and Xavier with 950 at speed 1 add "; cannot know: Wendy 900, Xavier 950
        // (1)".
        for (const kemlot::UndecidedMatch &u : outcome.undecided)
            entry += QStringLiteral("; cannot know: %1 %2, %3 %4 (%5)")
                         .arg(QString::fromLatin1(u.results.rec1.Name))
                         .arg(u.results.rec1.Points)
                         .arg(QString::fromLatin1(u.results.rec2.Name))
                         .arg(u.results.rec2.Points)
                         .arg(u.results.speedLevel);
        log.append(entry);
    }

    static QString name(kemlot::Display display)
    {
        using enum kemlot::Display;
        switch (display) {
        case Counter:
            return "Counter";
        case Heading1:
            return "Heading1";
        case Heading2:
            return "Heading2";
        case Caught1:
            return "Caught1";
        case Caught2:
            return "Caught2";
        case Score1:
            return "Score1";
        case Score2:
            return "Score2";
        }
        // Reached only by a value that is none of the enumerators.
        return "?";
    }
    static QString name(kemlot::MenuItem item)
    {
        using enum kemlot::MenuItem;
        switch (item) {
        case Start:
            return "Start";
        case Stop:
            return "Stop";
        case Options:
            return "Options";
        }
        return "?";
    }

    // Counts entries equal to the whole text: "text Counter" does not find "text Counter 5".
    int count(const QString &entry) const { return int(log.count(entry)); }

    const kemlot::Game *game = nullptr;
    // Mutable because speedLevel() is const and still logs.
    mutable QStringList log;
    std::map<kemlot::Display, QByteArray> texts;
    // An item is absent until its first setMenuEnabled(); reading it with [] would add it as
    // disabled.
    std::map<kemlot::MenuItem, bool> menu;
    bool timerEnabled = false;
    QByteArray resultText;
    QByteArray scoresText;
    kemlot::StatView lastStat;
    bool statOld = false;
    int speed = 1;
};
