// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Game.h"

#include "core/CodePage.h"

#include <QFileInfo>

#include <numeric>
#include <utility>

namespace kemlot {

namespace {
// Runs a two-player match against a running counter and keeps its whole state in one GameState.
// Tick moves the counter, and KeyDown lets a player catch its present value, which press adds to
// that player's score and list of presses. StartMatch opens a match. It ends either in
// FinishMatch, once neither player has presses left, which saves the results, or in StopMatch,
// which saves only results already waiting. The Playing flag ties these together: key presses
// count only while it is set. statView turns the same state into the statistics list.
constexpr std::uint32_t LimitRange = 99; // limits lie in 0..98

QByteArray number(std::int32_t n)
{
    return QByteArray::number(n);
}
} // namespace

// One player's share of the state, and where it is shown.
struct Game::Player
{
    // These references point into the Game's own state, so a write through a Player changes the
    // match itself. The members are filled by position in player(), so their order here must match
    // the lists there.
    bool &held;
    std::int32_t &score;
    std::int32_t &pressesLeft;
    PressValues &presses;
    const QByteArray &name;
    Display heading;
    Display caught;
    Display scoreText;
};

Game::Game(WindowPort &windows, QString recordsPath, QString waitingFile)
    : port(windows)
    , records(std::move(recordsPath))
    , waiting(std::move(waitingFile))
{}

Game::Player Game::player(int which)
{
    // Any number other than 1 gives the second player.
    if (which == 1)
        return {s.KeyHeld1,    s.Score1,          s.PressesLeft1,   s.NowPresses1,
                s.PlayerName1, Display::Heading1, Display::Caught1, Display::Score1};
    return {s.KeyHeld2,    s.Score2,          s.PressesLeft2,   s.NowPresses2,
            s.PlayerName2, Display::Heading2, Display::Caught2, Display::Score2};
}

QByteArray Game::counterText(std::int32_t counter)
{
    // Pads to two digits: 7 gives "07" and 42 stays "42". The counter never passes 99, so the
    // width is steady.
    return counter < 10 ? "0" + number(counter) : number(counter);
}

QByteArray Game::headingText(const QByteArray &name, std::int32_t pressesLeft)
{
    return name + " (" + number(pressesLeft) + ")";
}

// Compares the scores after the reset rule, so a player who landed on exactly 333 counts as 0 and
// loses to a score of 1. Equal scores fall through to the draw text.
QByteArray Game::resultText(const GameState &state)
{
    if (state.Score1 > state.Score2)
        return toCp1251(u"Победил ") + state.PlayerName1;
    if (state.Score1 < state.Score2)
        return toCp1251(u"Победил ") + state.PlayerName2;
    return toCp1251(u"Победила Дружба!");
}

QByteArray Game::scoresText(const GameState &state)
{
    return state.PlayerName1 + " scored " + number(state.Score1) + "; " + state.PlayerName2 + " scored " +
           number(state.Score2) + '.';
}

QByteArray Game::pressNews(const QByteArray &name, std::int32_t caught, std::int32_t score,
                           std::int32_t pressesLeft)
{
    const QByteArray left = pressesLeft == 0   ? QByteArray("no presses left")
                            : pressesLeft == 1 ? QByteArray("1 press left")
                                               : number(pressesLeft) + " presses left";
    return name + " caught " + number(caught) + ", score " + number(score) + ", " + left + '.';
}

void Game::Initialise()
{
    s.PlayerName1 = "Player1";
    s.PlayerName2 = "Player2";
    port.centreGameWindow();
    s.CounterLimit = static_cast<std::int32_t>(Random(s.RandomSeed, LimitRange));
    s.KeyHeld1 = false;
    s.KeyHeld2 = false;
    s.PressesLeft1 = PressesPerMatch;
    s.PressesLeft2 = PressesPerMatch;
    port.setTimerEnabled(false);
    port.setMenuEnabled(MenuItem::Stop, false);
    port.setMenuEnabled(MenuItem::Options, true);
    s.Playing = false;
    s.Counter = 0;
}

// With a limit of 5 the counter shows 0 to 6 and then 0 again; the largest limit, 98, lets it
// reach 99.
void Game::Tick()
{
    // The counter climbs one past its limit, then falls back to 0 with a new limit.
    if (s.Counter > s.CounterLimit) {
        s.Counter = 0;
        s.CounterLimit = static_cast<std::int32_t>(Random(s.RandomSeed, LimitRange));
    } else {
        ++s.Counter;
    }
    port.setText(Display::Counter, counterText(s.Counter));
}

// The caller must make sure that presses are left: with none, the index below would be 10, one
// past the end of the array.
void Game::press(const Player &p)
{
    // Stays set until KeyUp or keyboardLost, so holding the key down gives one press only.
    p.held = true;
    const std::int32_t value = s.Counter;
    p.score += value;
    // Must come before the decrement: with 10 presses left the value goes to index 0, with 1 left
    // to index 9.
    p.presses[PressesPerMatch - p.pressesLeft] = value;
    --p.pressesLeft;
    // Only an exact hit resets: 300 and a catch of 33 give 0, while 300 and 34 stay at 334. The
    // press list keeps the 33 either way.
    if (p.score == ResetScore)
        p.score = 0;
    port.setText(p.heading, headingText(p.name, p.pressesLeft));
    port.setText(p.caught, number(value));
    port.setText(p.scoreText, number(p.score));
    port.tellMatch(pressNews(p.name, value, p.score, p.pressesLeft));
}

void Game::KeyDown(std::uint16_t key, Repeat repeat)
{
    if (!s.Playing)
        return;
    if (repeat == Repeat::No) {
        if (key == Player1Key && s.PressesLeft1 > 0 && !s.KeyHeld1)
            press(player(1));
        else if (key == Player2Key && s.PressesLeft2 > 0 && !s.KeyHeld2)
            press(player(2));
    }

    // True only after the press that uses up the last one of both players; a player who is done
    // early waits for the other.
    if (s.PressesLeft1 == 0 && s.PressesLeft2 == 0)
        FinishMatch();
    if (port.statNowChecked())
        port.refreshStatistics(StatKind::Now);
}

// Works outside a match too, so a key let go after the last press is not still counted as held
// when the next match starts.
void Game::KeyUp(std::uint16_t key)
{
    if (key == Player1Key)
        s.KeyHeld1 = false;
    else if (key == Player2Key)
        s.KeyHeld2 = false;
}

void Game::keyboardLost()
{
    // A flag left set here would make KeyDown refuse that player's presses until another release
    // arrived.
    s.KeyHeld1 = false;
    s.KeyHeld2 = false;
}

// Stops the counter first, then saves before refreshing the records, so that the refreshed list
// can show this match. Names are cut to MaxNameLength only for the records; the result text and
// the last names keep them whole.
void Game::FinishMatch()
{
    port.setTimerEnabled(false);
    port.setResultText(resultText(s), scoresText(s));
    // Results that wait for this records file go in first; the file not
    // taking them, these wait with them, in the player's own file.
    const MatchResults results{{s.PlayerName1.left(MaxNameLength), s.Score1},
                               {s.PlayerName2.left(MaxNameLength), s.Score2},
                               port.speedLevel()};
    const SaveOutcome outcome = saveWithWaiting({results}, records, waiting);
    port.refreshRecords();
    s.LastName1 = s.PlayerName1;
    s.LastName2 = s.PlayerName2;
    // Cleared before the result dialog is shown, so keys pressed from then on are not taken as
    // presses.
    s.Playing = false;
    port.showResultDialog();
    port.setMenuEnabled(MenuItem::Options, true);
    port.setMenuEnabled(MenuItem::Start, true);
    port.setMenuEnabled(MenuItem::Stop, false);
    // The match has ended as any other; the players learn, over the result,
    // where its results are if not in the records, and what else the save
    // met.
    tell(outcome);
}

void Game::showHeadings()
{
    port.setText(Display::Heading1, headingText(s.PlayerName1, s.PressesLeft1));
    port.setText(Display::Heading2, headingText(s.PlayerName2, s.PressesLeft2));
}

void Game::StartMatch(const QByteArray &nameA, const QByteArray &nameB)
{
    // Empty or equal names start nothing and leave the state as it was; only the refresh at the
    // end still runs.
    if (!nameA.isEmpty() && !nameB.isEmpty() && nameA != nameB) {
        // Moves the previous match's presses to the old list and leaves ten zeros for the new
        // match.
        s.OldPresses1 = std::exchange(s.NowPresses1, PressValues{});
        s.OldPresses2 = std::exchange(s.NowPresses2, PressValues{});
        // Runs before the names change: the list keeps the old titles until its next refresh.
        port.refreshStatistics(StatKind::Now);

        s.PlayerName1 = nameA;
        s.PlayerName2 = nameB;
        s.Playing = true;
        port.hideOptionsDialog();
        s.Score1 = 0;
        s.Score2 = 0;
        s.PressesLeft1 = PressesPerMatch;
        s.PressesLeft2 = PressesPerMatch;
        showHeadings();
        port.setText(Display::Caught1, "00");
        port.setText(Display::Caught2, "00");
        port.setText(Display::Score1, "0");
        port.setText(Display::Score2, "0");
        port.setMenuEnabled(MenuItem::Options, false);
        port.setMenuEnabled(MenuItem::Start, false);
        port.setMenuEnabled(MenuItem::Stop, true);
        port.setTimerEnabled(true);
        port.tellMatch("Match started: " + nameA + " (Space) against " + nameB + " (Enter).");
        port.hideNamesDialog();
    }
    if (port.statOldChecked())
        port.refreshStatistics(StatKind::Old);
}

void Game::StopMatch()
{
    // Remembers whether a match was running, since the news of a stop is told only then, while the
    // rest is done in either case.
    const bool wasPlaying = std::exchange(s.Playing, false);
    port.setTimerEnabled(false);
    port.setMenuEnabled(MenuItem::Start, true);
    port.setMenuEnabled(MenuItem::Stop, false);
    port.setMenuEnabled(MenuItem::Options, true);
    s.Counter = 0;
    if (wasPlaying)
        port.tellMatch("Match stopped: " + s.PlayerName1 + ' ' + number(s.Score1) + ", " + s.PlayerName2 +
                       ' ' + number(s.Score2) + '.');
    saveWaitingResults();
}

void Game::saveWaitingResults(Telling telling)
{
    // The players were told where the results wait when they were kept.
    const SaveOutcome outcome = saveWithWaiting({}, records, waiting, WaitingSaveTryMs, telling);
    // No match of theirs to tell of: only the waiting matches nobody can place.
    if (!outcome.undecided.isEmpty()) {
        // Passes on the undecided matches alone, with a good status, so that tell() does not
        // report the rest of this outcome.
        SaveOutcome undecided;
        undecided.status = saved();
        undecided.undecided = outcome.undecided;
        tell(undecided);
    }
}

void Game::tell(const SaveOutcome &outcome)
{
    const SaveStatus &saved = outcome.status;
    // A plain successful save with nothing unsure, damaged, set aside or undecided passes without
    // a message.
    if (!saved || !saved.unsure.isEmpty() || !saved.damagedCopy.isEmpty() || !outcome.setAside.isEmpty() ||
        !outcome.undecided.isEmpty())
        port.tellRecords(QFileInfo(records).absoluteFilePath(), outcome);
    // Comes after tellRecords, so the undecided matches are marked as told only once the news has
    // been handed over.
    toldOf(waiting, outcome.undecided);
}

StatView statView(const GameState &state, StatKind kind)
{
    StatView view;
    if (kind == StatKind::Old) {
        view.title1 = state.LastName1;
        view.title2 = state.LastName2;
        view.values1 = state.OldPresses1;
        view.values2 = state.OldPresses2;
    } else {
        view.title1 = state.PlayerName1;
        view.title2 = state.PlayerName2;
        view.values1 = state.NowPresses1;
        view.values2 = state.NowPresses2;
    }
    // Adds the caught values, not the score: 300 and 33 sum to 333 here although the score fell to
    // 0. Presses not yet made count as 0.
    view.sum1 = std::accumulate(view.values1.begin(), view.values1.end(), std::int32_t{0});
    view.sum2 = std::accumulate(view.values2.begin(), view.values2.end(), std::int32_t{0});
    return view;
}

} // namespace kemlot
