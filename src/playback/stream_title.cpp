/*
 * Wraps the plain title cutter for Qt byte arrays, caps the value at kMaxTitleBytes, and decodes
 * titles and station names as Windows-1251 or UTF-8.
 */
#include "playback/stream_title.h"

#include "platform/codepage.h"
#include "playback/title_cut.h"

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
    const auto title =
        titles::cutStreamTitle(std::string_view(metadata.constData(), size_t(metadata.size())));
    if (!title) return std::nullopt;
    // The bytes are copied here because the returned view points into metadata.
    return capped(QByteArray(title->data(), qsizetype(title->size())));
}

QString decodeStreamText(const QByteArray& bytes, bool ansi) {
    return ansi ? codepage::fromAnsi(bytes) : QString::fromUtf8(bytes);
}

QString encodingName(bool ansi) {
    return ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8");
}
