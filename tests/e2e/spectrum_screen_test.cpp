// The spectrum analyser of the real player on the X server: while the fixture's 440 Hz tone
// plays, the bars on the screen stand where 440 Hz lies and nowhere else, and after the
// window has been hidden into the tray and shown again they follow what plays.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QThread>
#include <cmath>

#include "player_process.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::stationFile;

// The analyser's box inside the main window (group box at 7,124; box at 5,15 in it) and
// its size.
constexpr int kBoxX = 12, kBoxY = 139, kBoxWidth = 171, kBoxHeight = 80;

struct Bars {
    int pixels = 0;             // pixels off the box's background colour
    int left = -1, right = -1;  // their leftmost and rightmost x
};

Bars barsOnScreen(const QString& window) {
    QProcess import;
    import.start("import",
                 {"-silent", "-window", window, "-crop",
                  QString("%1x%2+%3+%4").arg(kBoxWidth).arg(kBoxHeight).arg(kBoxX).arg(kBoxY),
                  "+repage", "-depth", "8", "rgb:-"});
    import.waitForFinished(20000);
    const QByteArray rgb = import.readAllStandardOutput();
    Bars b;
    if (rgb.size() != kBoxWidth * kBoxHeight * 3) return b;
    // The background is the most common colour.
    QMap<QByteArray, int> count;
    for (int i = 0; i < rgb.size(); i += 3) ++count[rgb.mid(i, 3)];
    QByteArray background;
    for (auto it = count.begin(); it != count.end(); ++it)
        if (background.isEmpty() || it.value() > count[background]) background = it.key();
    for (int i = 0; i < rgb.size(); i += 3) {
        if (rgb.mid(i, 3) == background) continue;
        const int x = (i / 3) % kBoxWidth;
        ++b.pixels;
        if (b.left < 0 || x < b.left) b.left = x;
        if (x > b.right) b.right = x;
    }
    return b;
}

Bars waitForBars(const QString& window) {
    Bars b;
    testsupport::spinUntil(
        [&] {
            b = barsOnScreen(window);
            return b.pixels > 0;
        },
        10000, 250);
    return b;
}

TEST(SpectrumScreen, ATonesBarsStandWhereItsFrequencyLies) {
    REQUIRE_FIXTURE();
    // Station 0 starts at launch (the restart marker), the window shown.
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
         {"StationsBtn/1.ini", stationFile("AAC", "Local AAC", mount("/aac")).toUtf8()},
         {"fixplay.tmp", QByteArray("0\r\n")}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);

    // Default style and quality: bars 2 pixels wide with a 1-pixel gap, column j showing
    // bin j + 5 of a 4096-point transform at 44.1 kHz. The tone's bin is 41: column 36 at
    // x = 108.
    constexpr int kBarWidth = 2, kPitch = 3, kFirstShownBin = 5, kPoints = 4096;
    const int column = int(std::lround(440.0 * kPoints / 44100.0)) - kFirstShownBin;
    ASSERT_EQ(column, 36);
    // The window spreads a sine over a few neighbouring bins.
    const int leftmost = kPitch * (column - 4);
    const int rightmost = kPitch * (column + 4) + kBarWidth - 1;

    const Bars b = waitForBars(p.window);
    ASSERT_GT(b.pixels, 0) << "no bars on the screen";
    EXPECT_GE(b.left, leftmost);
    EXPECT_LE(b.right, rightmost);

    // Hidden into the tray by the program (Ctrl+H), which then draws no frames, and shown
    // again by a press on the tray icon: the box is drawn again, and follows what plays: the
    // 550 Hz station's bars stand at bin 51, column 46.
    const QString tray = p.trayIcon();
    ASSERT_FALSE(tray.isEmpty()) << "no tray icon";
    auto shown = [&] { return p.windows().contains(p.window); };
    e2e::xdotool({"windowfocus", "--sync", p.window});
    e2e::xdotool({"key", "--clearmodifiers", "ctrl+h"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !shown(); }, 5000))
        << "Ctrl+H did not hide the window";
    e2e::xdotool({"mousemove", "--window", tray, "10", "10", "click", "1"});
    ASSERT_TRUE(testsupport::spinUntil(shown, 5000)) << "the tray press did not show it";
    const int from = p.size();
    p.clickStation(1);
    ASSERT_GE(p.waitFor("Playing", "", from, 20000), 0);
    const int column550 = int(std::lround(550.0 * kPoints / 44100.0)) - kFirstShownBin;
    ASSERT_EQ(column550, 46);
    Bars again;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
            again = barsOnScreen(p.window);
            return again.pixels > 0 && again.left >= kPitch * (column550 - 4) &&
                   again.right <= kPitch * (column550 + 4) + kBarWidth - 1;
        },
        10000, 250))
        << "the bars stand at " << again.left << ".." << again.right
        << " after the window came back, not at the new station's frequency";
}

}  // namespace
