/*
 * Turns FFT magnitudes into column heights and steps each column's peak and bar by one frame. It
 * also maps the eighteen style numbers to a layout, fill and outline, picks the engine's FFT
 * request and builds the captions of the text styles. It copies the bitmap into a mirrored or
 * flipped screen image. Only stepColumns calls the others, through columnValue and stepColumn;
 * noteCaption and composeScreen write into objects the caller supplies.
 */
#include "spectrum/spectrum_columns.h"

#include <cmath>
#include <cstring>

namespace spectrum {

int columnValue(float magnitude, int maxLevel) {
    const double scaled = std::fabs(static_cast<double>(magnitude)) * kMagnitudeScale;
    // Compare before converting: a huge or infinite magnitude must not overflow the int.
    if (!(scaled == scaled)) return 0;  // NaN
    // For example, magnitude 0.25 gives 125, which the graph styles of an 80-pixel box cap at 78.
    if (scaled > static_cast<double>(maxLevel)) return maxLevel;
    return static_cast<int>(scaled);  // truncation toward zero
}

void stepColumn(int& peak, int& bar, int v) {
    // For example, peak 10, bar 10 and v 4 give peak 9 and bar 7; v 12 gives peak 12 and bar 11.
    if (peak > v)
        peak -= kPeakFall;
    else
        peak = v;
    if (bar > v)
        bar -= kBarFall;
    else
        bar = v - 1;
    if (peak < 0) peak = 0;
    if (bar < 0) bar = 0;
}

void stepColumns(const float* fft, int fftSize, int* peak, int* bar, int count, int maxLevel) {
    for (int j = 0; j < count; ++j) {
        const int bin = j + kFirstBin;
        // Bins past fftSize read as 0, so those columns fall off rather than reading past the
        // buffer.
        const int v = bin < fftSize ? columnValue(fft[bin], maxLevel) : 0;
        stepColumn(peak[j], bar[j], v);
    }
}

int styleInGroup(int specType) {
    if (specType < 1 || specType > kStyleCount) specType = 1;
    // For example, 11 gives 5, the text style of the second group; a value outside 1..18 counts as
    // style 1.
    return (specType - 1) % 6 + 1;
}

bool isTextStyle(int specType) { return styleInGroup(specType) >= 5; }
bool isGraphStyle(int specType) { return !isTextStyle(specType); }

bool isFilledStyle(int specType) {
    const int s = styleInGroup(specType);
    return s == 4 || s == 6;
}

Outline outlineOf(int specType) {
    if (specType >= 13) return Outline::Window;
    if (specType >= 7) return Outline::Black;
    return Outline::Active;
}

GraphLayout graphLayout(int specType) {
    switch (styleInGroup(specType)) {
        // Every layout ends inside the 171-pixel width: the last column starts at 168, and widths
        // 2, 1 and 3 end it at 170, 169 and 171.
        case 1: return {2, 57};
        case 2: return {1, 85};
        default: return {3, 43};
    }
}

int nextSpecType(int specType) {
    const int next = specType + 1;
    return (next > kStyleCount || next < 1) ? 1 : next;
}

bool leavesTextStyles(int newSpecType) { return styleInGroup(newSpecType) == 1; }

DWORD fftFlag(int fft) {
    switch (fft) {
        case 0: return BASS_DATA_FFT8192;
        case 2: return BASS_DATA_FFT2048;
        case 3: return BASS_DATA_FFT1024;
        default: return BASS_DATA_FFT4096;
    }
}

int randInfoUpper(const QString& systemVersion) {
    return (systemVersion == QLatin1String("7") || systemVersion == QLatin1String("10")) ? 4 : 3;
}

TextLayout textLayout(int randInfo, const CaptionMetrics& m) {
    if (randInfo == 3) return {m.currencyWidth, kCurrencyCharHeight};
    return {m.wWidth, m.aHeight};
}

QString creditLine(int mode) {
    // 19 characters each: where and when (mode 0), who (mode 1).
    return mode == 0 ? QStringLiteral("Made on Linux, 2026") : QStringLiteral("Tembrola developers");
}

QString currencyCaption() { return QString(kCurrencyCount, QChar(0x00A4)); }

void noteCaption(std::uint32_t bits, QString& caption) {
    if (caption.size() != kCaptionLength) caption.resize(kCaptionLength);
    QChar* out = caption.data();
    for (int i = 0; i < kCaptionLength; ++i)
        out[i] = QChar((bits >> i) & 1u ? 0x266B : 0x266A);
}

int textBarCount(const QString& caption) {
    const auto n = caption.size();
    return n > kMaxBarCount ? kMaxBarCount : static_cast<int>(n);
}

void composeScreen(const QImage& bitmap, QImage& out, bool mirror, bool flip) {
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (out.size() != bitmap.size() || out.format() != bitmap.format()) return;
    for (int y = 0; y < h; ++y) {
        // For example, with h 80, row 1 shows row 79 and row 79 shows row 1.
        const int sy = (flip && y > 0) ? h - y : y;
        const auto* src = reinterpret_cast<const quint32*>(bitmap.constScanLine(sy));
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        if (mirror) {
            for (int x = 0; x < w; ++x) dst[x] = src[w - 1 - x];
        } else {
            std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(quint32));
        }
    }
}

}  // namespace spectrum
