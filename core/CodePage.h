// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace kemlot {

// Player names and every text built from them are byte strings in the
// Windows-1251 code page, one byte per character, from the name field to
// the records file.
QByteArray toCp1251(QStringView text);
QString fromCp1251(QByteArrayView bytes);

// True when every character of text has a byte in Windows-1251.
bool fitsCp1251(QStringView text);

} // namespace kemlot
