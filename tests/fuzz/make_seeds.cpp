// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the fuzzer's seed corpus into the folder given: records files as
// the game writes them, and a few it never writes.

#include "core/RecordsFormat.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace kemlot;

namespace {

bool write(const QDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;

    // After the first match on a fresh machine.
    RecordTables fresh = defaultRecordTables();
    insertResults(fresh, 1, {"Anna", 120}, {"Boris", 40});

    // Every slot taken, all sorts of points and bytes.
    RecordTables full = defaultRecordTables();
    for (int t = 0; t < TableCount; ++t)
        for (int s = 0; s < StoredSlots; ++s)
            full[t][s] = {QByteArray("\xc0\xff p") + QByteArray::number(t * 10 + s),
                          (t < 3 ? 990 - s : s) * 3};

    // Names of the greatest length everywhere.
    RecordTables longNames = defaultRecordTables();
    for (int t = 0; t < TableCount; ++t)
        for (int s = 0; s < StoredSlots; ++s)
            longNames[t][s] = {QByteArray(MaxNameLength, char('A' + s)), -s};

    const QByteArray fullBytes = encodeRecordTables(full);
    const bool ok = write(dir, "fresh.stt", encodeRecordTables(fresh)) && write(dir, "full.stt", fullBytes) &&
                    write(dir, "long-names.stt", encodeRecordTables(longNames)) &&
                    write(dir, "cut.stt", fullBytes.left(fullBytes.size() / 2 + 3)) &&
                    write(dir, "more-than-60.stt", fullBytes + fullBytes.left(200)) &&
                    write(dir, "empty.stt", {});
    return ok ? 0 : 1;
}
