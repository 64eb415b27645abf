// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kemlot {

namespace {

constexpr const char *codePage = "windows-1251";

// The decoder runs on every press that shows a name: one for the whole
// process, made on first use, since opening one is far dearer than a
// conversion. Every byte of the code page decodes, so it never carries an
// error from one call to the next. Encoding is rare (a match's start and end,
// a typed character) and may fail, so it gets a fresh converter each time.
QStringDecoder &decoder()
{
    static QStringDecoder converter(codePage);
    converter.resetState();
    return converter;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray toCp1251(QStringView text)
{
    QStringEncoder encoder(codePage);
    return encoder.encode(text);
}

QString fromCp1251(QByteArrayView bytes)
{
    // Numbers and most names are plain ASCII, the same in either encoding.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return decoder().decode(bytes);
}

bool fitsCp1251(QStringView text)
{
    QStringEncoder encoder(codePage);
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && bytes.size() == text.size();
}

} // namespace kemlot
