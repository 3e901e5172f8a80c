#pragma once
// The current title from a stream's in-band metadata (StreamTitle='...';) and the
// decoding of titles and station names: UTF-8 by default, Windows-1251 on request.
#include <QByteArray>
#include <QString>
#include <optional>

// The value of StreamTitle, still as 8-bit bytes (titles::cutStreamTitle of title_cut.h).
// A longer value is cut to kMaxTitleBytes, never inside a UTF-8 character, before it
// reaches the display and the history.
constexpr qsizetype kMaxTitleBytes = 1024;
std::optional<QByteArray> cutStreamTitle(const QByteArray& metadata);

// Text of a title or station name: Windows-1251 when ansi, else UTF-8.
QString decodeStreamText(const QByteArray& bytes, bool ansi);

// "ANSI" or "UTF-8", the name of a decoding shown in the status line.
QString encodingName(bool ansi);
