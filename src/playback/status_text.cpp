/*
 * Pure text builders for the status line, the buffer slider's hint and the play-time caption; each
 * depends only on its arguments, and the status line alone also on the locale passed in.
 */
#include "playback/status_text.h"

#include <cmath>

// A negative end position gives 0; otherwise the bytes are divided by 625 and rounded to the
// nearest whole number, so 80000 bytes give 128.
int bitrateFromEnd(int64_t endPosition) {
    if (endPosition < 0) return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(endPosition) / 625.0));
}

QString statusLineText(const QString& kind, uint32_t channels, int bitrate, uint32_t freq,
                       uint32_t origres, const QString& titleEncoding,
                       const QString& stationEncoding, const QLocale& locale) {
    // Kilohertz in the shortest form: 44100 gives "44.1", with a comma in locales that use one,
    // and 48000 gives "48".
    const QString rate = locale.toString(freq / 1000.0, 'g', QLocale::FloatingPointShortest);
    // An origres of 0 leaves the resolution out.
    const QString bits = origres >= 1 ? "/ " + QString::number(origres) + "bit" : QString();
    // Every channel count other than 1 reads "stereo", including the 0 that a missing stream
    // leaves.
    const QString chans = channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
    return kind + "/ " + chans + " |  " + QString::number(bitrate) + "kbps" + "/ " + rate + "kHz" +
           bits + "  | " + titleEncoding + "/" + stationEncoding;
}

QString bufferHintText(int preLoading, bool bufferFull) {
    if (bufferFull) return QStringLiteral("Размер буфера 100% (меньше - загрузка быстрее)");
    return "Размер буфера " + QString::number(preLoading) + "% (меньше - загрузка быстрее)";
}

QString playTimeText(const QDateTime& start, const QDateTime& now) {
    qint64 ms = start.msecsTo(now);
    if (ms < 0) ms = 0;
    // A start in the future counts as zero, and whole days are dropped, so 25 hours show as
    // "1:00:00.0".
    ms %= 24LL * 3600 * 1000;
    const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    // Only tenths are shown: 3723456 ms give h=1, m=2, s=3, z=456, which reads "1:02:03.4".
    return QString::asprintf("%lld:%02lld:%02lld.%lld", h, m, s, z / 100);
}
