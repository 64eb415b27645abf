// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The results that wait in a player's store for a records file, read from
// the entries' own format apart from the game's code that takes them, and
// without taking them: as anybody who may read the store sees them.

#include "core/RecordsFile.h"
#include "core/WaitingResults.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

namespace kemlot {

// The keys a game files that records file's results under.
inline QByteArrayList waitingKeys(const QString &records)
{
    return recordsKeys(records);
}

inline QList<MatchResults> readWaiting(const QString &store, const QString &records)
{
    const QByteArrayList keys = waitingKeys(records);
    QStringList names = QDir(store).entryList({QStringLiteral("e.*")}, QDir::Files | QDir::System);
    // In the order the matches ended: the time follows the key's hash.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.mid(11) < b.mid(11); });
    QList<MatchResults> all;
    for (const QString &name : names) {
        QFile file(store + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
        const QList<QByteArray> f = lines.value(1).split(' ');
        if (lines.value(0) != "kemlot waiting result 1" || f.size() != 6 ||
            !keys.contains(QByteArray::fromHex(f[0])))
            continue;
        const auto name_ = [](const QByteArray &hex) {
            return hex == "-" ? QByteArray() : QByteArray::fromHex(hex);
        };
        all.append({{name_(f[2]), f[3].toInt()}, {name_(f[4]), f[5].toInt()}, f[1].toInt()});
    }
    return all;
}

} // namespace kemlot
