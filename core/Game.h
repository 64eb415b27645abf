// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/KeyCodes.h"
#include "core/Random.h"
#include "core/RecordsFile.h"
#include "core/UserFolders.h"
#include "core/WindowPort.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace kemlot {

inline constexpr int PressesPerMatch = 10;
inline constexpr int ResetScore = 333; // a score landing exactly here falls back to 0

using PressValues = std::array<std::int32_t, PressesPerMatch>; // press k at [k - 1]

// The whole state of the game; one per process, owned by the game window.
struct GameState
{
    bool Playing = false;
    std::int32_t Counter = 0;
    std::int32_t CounterLimit = 0;
    std::int32_t PressesLeft1 = PressesPerMatch;
    std::int32_t PressesLeft2 = PressesPerMatch;
    std::int32_t Score1 = 0;
    std::int32_t Score2 = 0;
    bool KeyHeld1 = false;
    bool KeyHeld2 = false;
    PressValues NowPresses1{};
    PressValues NowPresses2{};
    PressValues OldPresses1{};
    PressValues OldPresses2{};
    QByteArray PlayerName1 = "Player1";
    QByteArray PlayerName2 = "Player2";
    QByteArray LastName1;
    QByteArray LastName2;
    std::uint32_t RandomSeed = 0; // the generator's state
};

// The rules of a match. Every operation runs to its end on the event that
// enters it and reaches the windows only through the port.
class Game
{
public:
    // Results the records file could not take wait in the player's store
    // (waitingFolder) until a later save takes them.
    explicit Game(WindowPort &windows, QString recordsPath = RecordsFileName,
                  QString waitingFolder = waitingResultsFolder());

    void Initialise();
    void Tick();
    // A key going down; one the keyboard repeats while it is held is never
    // a press, wherever the keyboard was when the key first went down.
    enum class Repeat { No, Yes };
    void KeyDown(std::uint16_t key, Repeat repeat = Repeat::No);
    void KeyUp(std::uint16_t key);
    void StartMatch(const QByteArray &nameA, const QByteArray &nameB);
    void StopMatch();
    // One more short try to save results that wait for the records file;
    // the program calls it as it ends, when the players can no longer be
    // told anything.
    void saveWaitingResults(Telling telling = Telling::Told);

    // The game window lost the keyboard: no key release can reach it any
    // more, so both keys count as up.
    void keyboardLost();

    const GameState &state() const { return s; }
    const QString &recordsPath() const { return records; }
    const QString &waitingFolder() const { return waiting; }

    static QByteArray counterText(std::int32_t counter);
    static QByteArray headingText(const QByteArray &name, std::int32_t pressesLeft);
    static QByteArray resultText(const GameState &state);
    // Both players' names and scores, for a screen reader beside the result.
    static QByteArray scoresText(const GameState &state);
    // What a screen reader says as a press lands: whose it was, the value
    // caught, the score it made and the presses left.
    static QByteArray pressNews(const QByteArray &name, std::int32_t caught, std::int32_t score,
                                std::int32_t pressesLeft);

private:
    struct Player;
    Player player(int which);

    void press(const Player &p);
    void FinishMatch();
    // What the players learn of a save, where it is more than that it went in.
    void tell(const SaveOutcome &outcome);
    void showHeadings();

    WindowPort &port;
    QString records;
    QString waiting;
    GameState s;
};

// What the statistics list shows: the column titles, the ten press values
// of each player and their plain sums (the 333 rule does not apply to them).
struct StatView
{
    QByteArray title1;
    QByteArray title2;
    PressValues values1{};
    PressValues values2{};
    std::int32_t sum1 = 0;
    std::int32_t sum2 = 0;
};

StatView statView(const GameState &state, StatKind kind);

} // namespace kemlot
