// Column arithmetic of the spectrum analyser: heights, fall rates, layouts per style, the
// text styles' captions and the mirrored and flipped pictures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "spectrum/spectrum_columns.h"

using namespace spectrum;

namespace {
constexpr int H = kBitmapHeight;

// Frames until a column left alone (nothing plays) reaches 0.
int framesToZero(int peak, int bar, bool watchPeak) {
    for (int frame = 1; frame < 1000; ++frame) {
        stepColumn(peak, bar, 0);
        if ((watchPeak ? peak : bar) == 0) return frame;
    }
    return -1;
}
}  // namespace

TEST(SpectrumColumns, FallWithNothingPlaying) {
    struct Case { int peak, bar; bool watchPeak; int frames; };
    const Case cases[] = {
        {78, 0, true, 78},   // a peak falls 1 pixel per frame
        {0, 77, false, 26},  // a bar falls 3 per frame: 77, 74, .., 2, then -1 → 0
        {1, 0, true, 1},
        {0, 3, false, 1},
        {0, 4, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.frames, framesToZero(c.peak, c.bar, c.watchPeak))
            << "peak " << c.peak << " bar " << c.bar;
}

TEST(SpectrumColumns, PeakJumpsBarSitsOneBelow) {
    struct Case { int peak, bar, v, peakAfter, barAfter; };
    const Case cases[] = {
        {0, 0, 50, 50, 49},    // rise: peak at once, bar 1 below
        {60, 60, 50, 59, 57},  // fall: 1 and 3
        {50, 49, 50, 50, 49},  // equal value holds
        {50, 50, 50, 50, 49},  // a bar equal to v is not above it: v − 1
        {0, 0, 0, 0, 0},       // v − 1 below 0 becomes 0
        {2, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        int peak = c.peak, bar = c.bar;
        stepColumn(peak, bar, c.v);
        EXPECT_EQ(c.peakAfter, peak) << c.peak << "/" << c.bar << " v " << c.v;
        EXPECT_EQ(c.barAfter, bar) << c.peak << "/" << c.bar << " v " << c.v;
    }
}

TEST(SpectrumColumns, MagnitudeToHeight) {
    struct Case { float magnitude; int maxLevel; int v; };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.2f, H - 2, 78},      // 100 is cut to the graph maximum
        {0.1f, H - 2, 50},
        {-0.1f, H - 2, 50},     // absolute value
        {0.0999f, H - 2, 49},   // 49.95 truncated
        {0.0019f, H - 2, 0},    // 0.95 truncated
        {1e30f, H - 2, 78},     // no overflow
        {inf, H - 10, 70},
        {std::nanf(""), H - 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v, columnValue(c.magnitude, c.maxLevel)) << c.magnitude;
}

TEST(SpectrumColumns, ColumnShowsBinPlusFive) {
    std::array<float, kFftBufferSize> fft{};
    fft[5] = 0.2f;   // column 0, tops it
    fft[15] = 0.1f;  // column 10
    fft[4] = 1.0f;   // below the lowest shown bin: never shown
    std::array<int, kLevelSlots> peak{}, bar{};
    stepColumns(fft.data(), kFftBufferSize, peak.data(), bar.data(), 57, graphMaxLevel(H));
    EXPECT_EQ(78, peak[0]);
    EXPECT_EQ(77, bar[0]);
    EXPECT_EQ(50, peak[10]);
    EXPECT_EQ(49, bar[10]);
    for (int j = 0; j < kLevelSlots; ++j) {
        if (j == 0 || j == 10) continue;
        EXPECT_EQ(0, peak[j] + bar[j]) << j;
    }
    // A short FFT (1024 points gives 512 magnitudes) counts missing bins as 0.
    peak.fill(10);
    stepColumns(fft.data(), 8, peak.data(), bar.data(), 5, graphMaxLevel(H));
    EXPECT_EQ(78, peak[0]);
    EXPECT_EQ(9, peak[3]);
}

TEST(SpectrumColumns, StylesLayoutsAndColours) {
    struct Case { int type; bool text; bool filled; Outline outline; int width, count; };
    const Case cases[] = {
        {1, false, false, Outline::Active, 2, 57},  {2, false, false, Outline::Active, 1, 85},
        {3, false, false, Outline::Active, 3, 43},  {4, false, true, Outline::Active, 3, 43},
        {5, true, false, Outline::Active, 0, 0},    {6, true, true, Outline::Active, 0, 0},
        {7, false, false, Outline::Black, 2, 57},   {8, false, false, Outline::Black, 1, 85},
        {10, false, true, Outline::Black, 3, 43},   {11, true, false, Outline::Black, 0, 0},
        {12, true, true, Outline::Black, 0, 0},     {13, false, false, Outline::Window, 2, 57},
        {14, false, false, Outline::Window, 1, 85}, {16, false, true, Outline::Window, 3, 43},
        {17, true, false, Outline::Window, 0, 0},   {18, true, true, Outline::Window, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, isTextStyle(c.type)) << c.type;
        EXPECT_EQ(c.filled, isFilledStyle(c.type)) << c.type;
        EXPECT_EQ(c.outline, outlineOf(c.type)) << c.type;
        if (!c.text) {
            EXPECT_EQ(c.width, graphLayout(c.type).barWidth) << c.type;
            EXPECT_EQ(c.count, graphLayout(c.type).barCount) << c.type;
        }
    }
    // Style 2: 85 columns of 1 pixel and 1-pixel gaps fill 170 pixels; style 1: 57 of 2
    // fill all 171.
    EXPECT_EQ(168, columnX(1, 84));
    EXPECT_EQ(170, columnX(1, 85));  // where an 86th column would start
    EXPECT_EQ(168, columnX(2, 56));  // the last of 57 columns: 168..169, gap 170
    EXPECT_EQ(kBitmapWidth, columnX(2, 57));
    EXPECT_LE(columnX(3, 42) + 3, kBitmapWidth);
}

TEST(SpectrumColumns, DoubleClickCycle) {
    EXPECT_EQ(1, nextSpecType(18));
    EXPECT_TRUE(leavesTextStyles(nextSpecType(18)));
    EXPECT_TRUE(leavesTextStyles(nextSpecType(6)));
    EXPECT_TRUE(leavesTextStyles(nextSpecType(12)));
    EXPECT_FALSE(leavesTextStyles(nextSpecType(5)));  // 5 → 6 stays in the text styles
    EXPECT_EQ(5, nextSpecType(4));
    int type = 1, steps = 0;
    do {
        type = nextSpecType(type);
        ++steps;
    } while (type != 1);
    EXPECT_EQ(18, steps);
}

TEST(SpectrumColumns, FftSizesAndRandomCaptionModes) {
    EXPECT_EQ(BASS_DATA_FFT8192, fftFlag(0));
    EXPECT_EQ(BASS_DATA_FFT4096, fftFlag(1));
    EXPECT_EQ(BASS_DATA_FFT2048, fftFlag(2));
    EXPECT_EQ(BASS_DATA_FFT1024, fftFlag(3));
    EXPECT_EQ(BASS_DATA_FFT4096, fftFlag(7));
    EXPECT_EQ(4, randInfoUpper(QStringLiteral("10")));
    EXPECT_EQ(4, randInfoUpper(QStringLiteral("7")));
    EXPECT_EQ(3, randInfoUpper(QStringLiteral("XP")));
    EXPECT_EQ(3, randInfoUpper(QString()));
}

TEST(SpectrumColumns, TextCaptions) {
    const CaptionMetrics m{9, 7, 13};
    struct Case { int mode; int width, charHeight; };
    const Case cases[] = {{0, 9, 13}, {1, 9, 13}, {2, 9, 13}, {3, 7, 10}, {4, 9, 13}, {9, 9, 13}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.width, textLayout(c.mode, m).barWidth) << c.mode;
        EXPECT_EQ(c.charHeight, textLayout(c.mode, m).charHeight) << c.mode;
    }
    EXPECT_EQ(kCaptionLength, creditLine(0).size());
    EXPECT_EQ(kCaptionLength, creditLine(1).size());
    EXPECT_NE(creditLine(0), creditLine(1));

    // Mode 3: 24 "¤" whose columns never rise above H − 10.
    const QString currency = currencyCaption();
    EXPECT_EQ(24, textBarCount(currency));
    EXPECT_EQ(QString(24, QChar(0x00A4)), currency);
    const int maxLevel = textMaxLevel(H, textLayout(3, m).charHeight);
    EXPECT_EQ(H - 10, maxLevel);
    std::array<float, kFftBufferSize> fft;
    fft.fill(5.0f);
    std::array<int, kLevelSlots> peak{}, bar{};
    stepColumns(fft.data(), kFftBufferSize, peak.data(), bar.data(), 24, maxLevel);
    for (int j = 0; j < 24; ++j) {
        EXPECT_EQ(H - 10, peak[j]);
        EXPECT_GE(H - peak[j] - 10, 0);  // the character's top stays inside the bitmap
    }

    // Notes: 19 characters, each one of the two notes, as the bits say.
    QString notes;
    noteCaption(0b101u, notes);
    ASSERT_EQ(kCaptionLength, notes.size());
    EXPECT_EQ(QChar(0x266B), notes[0]);
    EXPECT_EQ(QChar(0x266A), notes[1]);
    EXPECT_EQ(QChar(0x266B), notes[2]);
    for (QChar c : notes) EXPECT_TRUE(c == QChar(0x266A) || c == QChar(0x266B));

    // A caption longer than the arrays allow is cut to 85 columns.
    EXPECT_EQ(85, textBarCount(QString(200, QLatin1Char('x'))));
}

TEST(SpectrumColumns, MirrorAndFlip) {
    QImage bitmap(5, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) bitmap.setPixel(x, y, qRgb(x, y, 0));
    QImage out(bitmap.size(), bitmap.format());
    struct Case { bool mirror, flip; int x, y, srcX, srcY; };
    const Case cases[] = {
        {false, false, 1, 2, 1, 2},
        {true, false, 0, 1, 4, 1},  {true, false, 4, 3, 0, 3},  // exact left-right mirror
        {false, true, 0, 0, 0, 0},                               // row 0 stays
        {false, true, 2, 1, 2, 3},  {false, true, 2, 3, 2, 1},  // row k shows row H − k
        {true, true, 0, 1, 4, 3},
    };
    for (const auto& c : cases) {
        composeScreen(bitmap, out, c.mirror, c.flip);
        EXPECT_EQ(qRgb(c.srcX, c.srcY, 0), out.pixel(c.x, c.y))
            << c.mirror << c.flip << " at " << c.x << "," << c.y;
    }
}
