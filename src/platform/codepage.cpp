#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace codepage {

QString fromAnsi(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

QByteArray toAnsi(const QString& text) {
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Default);
    return encoder.encode(text);
}

}  // namespace codepage
