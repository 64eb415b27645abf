#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kemlot {

namespace {
constexpr const char *codePage = "windows-1251";
}

QByteArray toCp1251(QStringView text)
{
    QStringEncoder encoder(codePage);
    return encoder.encode(text);
}

QString fromCp1251(QByteArrayView bytes)
{
    QStringDecoder decoder(codePage);
    return decoder.decode(bytes);
}

bool fitsCp1251(QStringView text)
{
    QStringEncoder encoder(codePage);
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && bytes.size() == text.size();
}

} // namespace kemlot
