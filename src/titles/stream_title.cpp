/*
 * Cuts the StreamTitle value out of a stream's metadata and caps it at kMaxTitleBytes without
 * splitting a UTF-8 character. It also decodes title or station bytes as ANSI or UTF-8 and names
 * the chosen encoding.
 */
#include "titles/stream_title.h"

#include "platform/codepage.h"

namespace {
QByteArray capped(QByteArray title) {
    if (title.size() <= kMaxTitleBytes) return title;
    qsizetype end = kMaxTitleBytes;
    // Back off over UTF-8 continuation bytes so no character is cut in half.
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    title.truncate(end);
    return title;
}
}  // namespace

std::optional<QByteArray> cutStreamTitle(const QByteArray& metadata) {
    static const QByteArray key = "StreamTitle=";
    const qsizetype at = metadata.indexOf(key);
    if (at < 0) return std::nullopt;
    // The character after "StreamTitle=" is the opening quote.
    const qsizetype start = qMin(at + key.size() + 1, metadata.size());
    const qsizetype close = metadata.indexOf("';", start);
    // For example, "StreamTitle='A - B';StreamUrl='';" gives start 13 and the title "A - B".
    if (close >= 0) return capped(metadata.mid(start, close - start));
    QByteArray rest = metadata.mid(start);
    // Without "';" the rest runs to the end of the data, and a closing quote there is dropped.
    if (rest.endsWith('\'')) rest.chop(1);
    return capped(rest);
}

QString decodeStreamText(const QByteArray& bytes, bool ansi) {
    return ansi ? codepage::fromAnsi(bytes) : QString::fromUtf8(bytes);
}

QString encodingName(bool ansi) {
    return ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8");
}
