// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Two games, each its own process with its own windows, on one records
// file: their matches end at the same moment, and both are kept.

#include "core/RecordsFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class TestTwoGames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesEndingTogetherAreBothKept();
};

void TestTwoGames::matchesEndingTogetherAreBothKept()
{
    const QString game = QCoreApplication::applicationDirPath() + QStringLiteral("/game_process");
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath("stat.stt");
        const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        std::vector<std::unique_ptr<QProcess>> games;
        for (const auto &names : {QStringList{"Anna", "Boris"}, QStringList{"Carl", "Dora"}}) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(game, {path, start, names[0], names[1]});
            games.push_back(std::move(process));
        }
        for (auto &process : games) {
            QVERIFY(process->waitForFinished(30000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        // Every result is below the Lose tables' defaults: all four are in Lose Hard.
        const kemlot::RecordTables tables = kemlot::LoadRecordTables(path);
        QByteArrayList lose;
        for (int s = 0; s < 4; ++s)
            lose << tables[3][s].Name;
        std::sort(lose.begin(), lose.end());
        QCOMPARE(lose, (QByteArrayList{"Anna", "Boris", "Carl", "Dora"}));
    }
}

QTEST_GUILESS_MAIN(TestTwoGames)
#include "test_two_games.moc"
