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
    QByteArray bytes = encoder.encode(text);
    // The converter marks characters the code page lacks with SUB (0x1A).
    if (!text.contains(QChar(0x1A))) bytes.replace('\x1a', '?');
    return bytes;
}

}  // namespace codepage
