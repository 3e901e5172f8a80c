// The status line, the buffer hint, the play time and the volume curves.
#include <gtest/gtest.h>

#include <cmath>

#include "app/application.h"
#include "app_parts.h"
#include "platform/open_file.h"
#include "playback/status_text.h"
#include "playback/volume_curves.h"
#include "ui/display_texts.h"
#include "ui/hints.h"

namespace {
// Each row fixes one rule. Channels 1 give "mono", while 2 and even 0 give "stereo". The rate is
// shown in kHz without trailing zeros: 44100 → 44.1, 48000 → 48, 22050 → 22.05. A bit depth is
// added only when it is non-zero, as in the flac row's "16bit".
TEST(StatusLine, SpellsFormatChannelsBitrateRateAndEncodings) {
    const QLocale c(QLocale::C);
    EXPECT_EQ(statusLineText("mp3", 2, 128, 44100, 0, "UTF-8", "UTF-8", c),
              QStringLiteral("mp3/ stereo |  128kbps/ 44.1kHz  | UTF-8/UTF-8"));
    EXPECT_EQ(statusLineText("flac", 2, 800, 48000, 16, "ANSI", "UTF-8", c),
              QStringLiteral("flac/ stereo |  800kbps/ 48kHz/ 16bit  | ANSI/UTF-8"));
    EXPECT_EQ(statusLineText("mp3", 1, 32, 22050, 0, "UTF-8", "ANSI", c),
              QStringLiteral("mp3/ mono |  32kbps/ 22.05kHz  | UTF-8/ANSI"));
    // No stream: zeros.
    EXPECT_EQ(statusLineText("mp3", 0, 0, 0, 0, "UTF-8", "UTF-8", c),
              QStringLiteral("mp3/ stereo |  0kbps/ 0kHz  | UTF-8/UTF-8"));
}

TEST(StatusLine, UsesTheLocalesDecimalSeparator) {
    // The rate must be formatted with the locale passed in, not the C locale, so 44100 Hz comes
    // out as "44,1" here.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(statusLineText("mp3", 2, 128, 44100, 0, "UTF-8", "UTF-8", ru),
              QStringLiteral("mp3/ stereo |  128kbps/ 44,1kHz  | UTF-8/UTF-8"));
}

TEST(StatusLine, BitrateIsEndPositionOver625RoundedHalfToEven) {
    // 80000 / 625 = 128 exactly. 80312 / 625 = 128.4992 stays 128, while 80313 / 625 = 128.5008
    // becomes 129.
    EXPECT_EQ(bitrateFromEnd(80000), 128);
    EXPECT_EQ(bitrateFromEnd(80312), 128);
    EXPECT_EQ(bitrateFromEnd(80313), 129);
    EXPECT_EQ(bitrateFromEnd(312), 0);   // 0.4992
    EXPECT_EQ(bitrateFromEnd(937), 1);   // 1.4992
    EXPECT_EQ(bitrateFromEnd(1562), 2);  // 2.4992
    // A read error of -1 would give -0.0016 and must come out as 0, not as a negative rate.
    EXPECT_EQ(bitrateFromEnd(-1), 0);    // failed read
}

TEST(BufferHint, ShowsTheThresholdOrAFullBuffer) {
    // The number passed in is shown unchanged unless the full-buffer flag is set.
    EXPECT_EQ(bufferHintText(37, false),
              QStringLiteral("Размер буфера 37% (меньше - загрузка быстрее)"));
    EXPECT_EQ(bufferHintText(99, false),
              QStringLiteral("Размер буфера 99% (меньше - загрузка быстрее)"));
    // With the full-buffer flag the hint reads 100% whatever threshold is passed.
    EXPECT_EQ(bufferHintText(99, true),
              QStringLiteral("Размер буфера 100% (меньше - загрузка быстрее)"));
}

TEST(PlayTime, ShowsHoursMinutesSecondsAndTenths) {
    const QDateTime start(QDate(2021, 3, 5), QTime(21, 0, 0));
    // 3 min 25.47 s gives "25.4", so the tenths are cut off, not rounded.
    EXPECT_EQ(playTimeText(start, start.addMSecs(3 * 60000 + 25470)), QStringLiteral("0:03:25.4"));
    EXPECT_EQ(playTimeText(start, start), QStringLiteral("0:00:00.0"));
    // 25 h 1 s shows as "1:00:01.0": the hour field wraps at a day rather than counting past 24.
    EXPECT_EQ(playTimeText(start, start.addSecs(25 * 3600 + 1)), QStringLiteral("1:00:01.0"));
    // 36 blanks, "[", 9 blanks, "]", 3 blanks and "Play Time ".
    EXPECT_EQ(display::PlayTimePrefix, QString(36, ' ') + '[' + QString(9, ' ') + "]   Play Time ");
}

TEST(VolumeCurves, ComputerVolumeSliderAndDeviceLevel) {
    // 0.33^1.75 ≈ 0.144, so slider position 33 becomes a device level of about a seventh.
    EXPECT_NEAR(systemLevelFromPosition(33), std::pow(0.33, 1.75), 1e-6);
    EXPECT_NEAR(systemLevelFromPosition(33), 0.144, 0.001);
    EXPECT_FLOAT_EQ(systemLevelFromPosition(0), 0.0f);
    EXPECT_FLOAT_EQ(systemLevelFromPosition(100), 1.0f);
    // Every slider position survives the way to the device and back.
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(positionFromCurve(curveFromSystemLevel(systemLevelFromPosition(p))), p) << p;
    // An outside level snaps to the slider's scale.
    EXPECT_EQ(positionFromCurve(curveFromSystemLevel(0.5f)), 67);
}

TEST(VolumeCurves, RadioNumberAndFadeStep) {
    // The radio number is the level times 100.
    EXPECT_EQ(radioVolumeNumber(0.55f), 55);
    EXPECT_EQ(radioVolumeNumber(0.2f), 20);
    EXPECT_EQ(radioVolumeNumber(1.0f), 100);
    // The expected steps fit 4 divided by the level, truncated (0.3 → 13.33 → 13). A zero level
    // gives 100 instead of a division by zero.
    EXPECT_EQ(fadeStep(1.0f), 4);
    EXPECT_EQ(fadeStep(0.5f), 8);
    EXPECT_EQ(fadeStep(0.3f), 13);
    EXPECT_EQ(fadeStep(0.0f), 100);
}
}  // namespace
