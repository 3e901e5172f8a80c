#include "titles/stream_title.h"

#include "platform/codepage.h"
#include "titles/title_cut.h"

std::optional<QByteArray> cutStreamTitle(const QByteArray& metadata) {
    const auto title =
        titles::cutStreamTitle(std::string_view(metadata.constData(), size_t(metadata.size())));
    if (!title) return std::nullopt;
    return QByteArray(title->data(), qsizetype(title->size()));
}

QString decodeStreamText(const QByteArray& bytes, bool ansi) {
    return ansi ? codepage::fromAnsi(bytes) : QString::fromUtf8(bytes);
}

QString encodingName(bool ansi) {
    return ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8");
}
