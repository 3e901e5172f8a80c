#pragma once
// The arithmetic of the spectrum analyser, free of widgets: how an FFT magnitude becomes a
// column height, how peaks and bars fall, which layout and colours each of the eighteen
// styles has, what the text styles write and how tall their characters count, and how
// the mirrored and flipped pictures are made from the off-screen bitmap.
#include <QImage>
#include <QRgb>
#include <QString>
#include <cstdint>

#include "audio/bass.h"

namespace spectrum {

constexpr int kBitmapWidth = 171;   // the paint box and its off-screen bitmap
constexpr int kBitmapHeight = 80;
constexpr int kFftBufferSize = 8193;  // floats; the largest FFT returns 4096 of them
constexpr int kLevelSlots = 129;      // entries of the peak and bar arrays
constexpr int kMaxBarCount = 85;      // no layout uses more columns
constexpr int kFirstBin = 5;          // column j shows bin j + 5: the lowest bins never show
constexpr int kMagnitudeScale = 500;  // linear scale: magnitude × 500 pixels
constexpr int kPeakFall = 1;          // pixels per frame
constexpr int kBarFall = 3;           // pixels per frame
constexpr int kGraphMargin = 2;       // graph styles reach H − 2
constexpr int kStyleCount = 18;
constexpr QRgb kActiveRgb = 0xFFD0612B;  // active colour: red 208, green 97, blue 43
constexpr int kCaptionLength = 19;    // credit lines, the user's caption and the notes
constexpr int kCurrencyCount = 24;    // caption mode 3: 24 times "¤"
constexpr int kCurrencyCharHeight = 10;

// Height a magnitude gives: |magnitude| × 500, truncated, at most maxLevel. A value that is
// not a number counts as 0.
int columnValue(float magnitude, int maxLevel);

// One frame of one column: a peak above v falls by 1, else jumps to v; a bar above v falls
// by 3, else sits at v − 1; neither goes below 0.
void stepColumn(int& peak, int& bar, int v);

// One frame of the first `count` columns from an FFT of `fftSize` floats (bins beyond it
// count as 0).
void stepColumns(const float* fft, int fftSize, int* peak, int* bar, int count, int maxLevel);

// Left edge of column j: every column is barWidth pixels followed by a 1-pixel gap.
constexpr int columnX(int barWidth, int j) { return (barWidth + 1) * j; }

// Styles 1..18 are three groups of six; the place in the group (1..6) decides the layout,
// the group decides the bar outline.
int styleInGroup(int specType);
bool isTextStyle(int specType);    // 5th and 6th of each group
bool isGraphStyle(int specType);   // 1st to 4th
bool isFilledStyle(int specType);  // 4th and 6th: bars filled with the active colour
enum class Outline { Active, Black, Window };
Outline outlineOf(int specType);   // 1..6 active colour, 7..12 black, 13..18 window colour

struct GraphLayout {
    int barWidth;
    int barCount;
};
GraphLayout graphLayout(int specType);  // 2 × 57, 1 × 85, 3 × 43, 3 × 43

// The style a double-click leads to (1 after 18), and whether entering it leaves the text
// styles (the 1st style of a group).
int nextSpecType(int specType);
bool leavesTextStyles(int newSpecType);

// Engine request for the quality setting 0..3 (8192, 4096, 2048, 1024 points); any other
// value asks for the normal 4096.
DWORD fftFlag(int fft);

// Highest caption mode a random draw may give: 4 (the notes) on "7" and "10", else 3.
int randInfoUpper(const QString& systemVersion);

// Sizes measured with the window's font that the text styles need.
struct CaptionMetrics {
    int wWidth;         // width of "w"
    int currencyWidth;  // width of "¤"
    int aHeight;        // height of "A"
};
struct TextLayout {
    int barWidth;
    int charHeight;
};
TextLayout textLayout(int randInfo, const CaptionMetrics& m);

// Captions of the text styles: the two credit lines (modes 0 and 1), 24 "¤" (mode 3).
QString creditLine(int mode);
QString currencyCaption();
// A note caption of 19 characters, "♫" where a bit of `bits` is 1 and "♪" where it is 0.
void noteCaption(std::uint32_t bits, QString& caption);

// Columns a caption gives (one per character, never more than 85), and the highest level.
int textBarCount(const QString& caption);
constexpr int textMaxLevel(int h, int charHeight) { return h - charHeight; }
constexpr int graphMaxLevel(int h) { return h - kGraphMargin; }

// The picture as the screen shows it: `out` (same size and format as `bitmap`, RGB32) gets
// the bitmap, mirrored left to right when `mirror`; when `flip`, rows 1..H−1 are then
// turned upside down (row k shows row H − k) and row 0 stays where it is.
void composeScreen(const QImage& bitmap, QImage& out, bool mirror, bool flip);

}  // namespace spectrum
