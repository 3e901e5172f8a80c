#pragma once
// Texts of the status line, the buffer slider's hint and the play-time caption; pure.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

// kbit/s from the stream's end position (the buffer size, 5 s at the stream's rate):
// bytes / 625, rounded half to even; a failed read (-1) gives 0.
int bitrateFromEnd(int64_t endPosition);

// "mp3/ stereo |  128kbps/ 44.1kHz  | UTF-8/UTF-8"; the rate with the locale's separator,
// "/ 16bit" after "kHz" when the source resolution is known.
QString statusLineText(const QString& kind, uint32_t channels, int bitrate, uint32_t freq,
                       uint32_t origres, const QString& titleEncoding,
                       const QString& stationEncoding, const QLocale& locale = QLocale());

// Hint of the buffer slider.
QString bufferHintText(int preLoading, bool bufferFull);

// Play time since start, "h:nn:ss.z" (hours wrap at 24, tenths of a second).
QString playTimeText(const QDateTime& start, const QDateTime& now);
