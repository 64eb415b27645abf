// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Game.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace Ui {
class TfrmKemlot;
}

namespace kemlot::ui {

// The game window: shows the match, turns the keyboard into the players'
// presses, and carries the menu that opens every other window.
class TfrmKemlot : public QMainWindow, private WindowPort
{
public:
    explicit TfrmKemlot(const QString &recordsPath = RecordsFileName);
    ~TfrmKemlot() override;

    // The statistics list: kind Old or Now, only while that window is shown.
    void RefStat(StatKind kind);
    // Reloads the records and redraws the records window if it is shown.
    void RefRecords();
    // The running number steps at the interval of a speed level (1..3);
    // the results of a match go into that speed's records.
    void setSpeedLevel(int level);
    int speedLevel() const override { return level; }

    // Ends the program: results that wait for the records get one more
    // short try first.
    void endProgram();
    // A message the players get once the game window first shows.
    void tellAtFirstShow(const QString &caption, const QString &text);

    const Game &game() const { return match; }
    Game &game() { return match; }

    QTimer Timer1; // the game timer: one step of the running number

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Says the news of the match that waits, once the window has the keyboard.
    void sayNews();

    void FormCreate();
    void Timer1Timer() { match.Tick(); }
    void N1Click();
    void Stop1Click() { match.StopMatch(); }
    void Options1Click();
    void N2Click();
    void LastGame1Click();
    void Records1Click();
    void Help1Click();
    void About1Click();

    bool isMenuShortcut(const QKeyEvent &event) const;

    // WindowPort
    void setText(Display display, const QByteArray &text) override;
    void setTimerEnabled(bool enabled) override;
    void setMenuEnabled(MenuItem item, bool enabled) override;
    void centreGameWindow() override;
    void tellMatch(const QByteArray &news) override;
    void setResultText(const QByteArray &text, const QByteArray &scores) override;
    void showResultDialog() override;
    void hideNamesDialog() override;
    void hideOptionsDialog() override;
    bool statOldChecked() const override;
    bool statNowChecked() const override;
    void refreshStatistics(StatKind kind) override { RefStat(kind); }
    void refreshRecords() override { RefRecords(); }
    void tellRecords(const QString &path, const SaveOutcome &outcome) override;

    Game match;
    int level = 1;       // the speed in force
    QString refusalTold; // why the records window could not read the file, last told
    QString firstShowCaption, firstShowText;
    QString newsToSay; // the match's news, until the window has the keyboard
    std::unique_ptr<Ui::TfrmKemlot> ui;
};

extern TfrmKemlot *frmKemlot;

} // namespace kemlot::ui
