// The real player under the test fixture, one test per duty: settings that survive a restart,
// the question of a second copy, the pre-buffer threshold, the title encoding switch and the
// computer-volume slider following the sound server.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cmath>

#include "fixture.h"
#include "icy.h"
#include "mini_http_server.h"
#include "platform/codepage.h"
#include "player_process.h"
#include "settings_template.h"
#include "tone_clip.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::stationFile;
using e2e::TraceLine;
using e2e::xdotool;
using testsupport::spinUntil;

// The value of a key in a Settings.ini, without the note after it; empty when missing.
QString settingOf(const QByteArray& file, const QString& key) {
    for (const QString& line : codepage::fromAnsi(file).split("\r\n"))
        if (line.startsWith(key + '=')) return line.mid(key.size() + 1).section(' ', 0, 0);
    return {};
}

// The narrowest run of bar pixels in the analyser box (box at 12,139, 171 × 80): 2 in the
// default style, 1 in style 2; 0 without bars.
int barWidthOnScreen(const e2e::PlayerProcess& p) {
    const QByteArray rgb = p.grab(12, 139, 171, 80);
    if (rgb.isEmpty()) return 0;
    // The bottom row: every bar reaches it; the background is its most common colour.
    const QByteArray row = rgb.mid(79 * 171 * 3, 171 * 3);
    QMap<QByteArray, int> count;
    for (int i = 0; i < row.size(); i += 3) ++count[row.mid(i, 3)];
    QByteArray background;
    for (auto it = count.begin(); it != count.end(); ++it)
        if (background.isEmpty() || it.value() > count[background]) background = it.key();
    int narrowest = 0, run = 0;
    for (int x = 0; x <= 171; ++x) {
        if (x < 171 && row.mid(x * 3, 3) != background) {
            ++run;
        } else if (run > 0) {
            narrowest = narrowest == 0 ? run : std::min(narrowest, run);
            run = 0;
        }
    }
    return narrowest;
}

// Stops the playing station 0 with a second click and waits for the idle display.
void stopStation(e2e::PlayerProcess& p) {
    const int from = p.size();
    p.clickStation(0);
    const int stop = p.waitFor("Stop", "0", from);
    ASSERT_GE(stop, 0);
    ASSERT_GE(p.waitFor("stationText", "Тишина в эфире", stop, 5000), 0);
}

// Window, analyser style and buffer threshold, changed in the running player, are there
// again after it ended through its exit command and started anew.
TEST(PlayerFeatures, SettingsSurviveARestart) {
    REQUIRE_FIXTURE();
    // A station plays from the start (the restart marker): the analyser takes clicks then.
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
         {"Settings.ini", testsupport::settingsFile({{"Left", "100"}, {"Top", "100"}})},
         {"fixplay.tmp", "0\r\n"}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_EQ(p.position(), QPoint(100, 100));
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);

    xdotool({"windowmove", "--sync", p.window, "310", "220"});
    ASSERT_TRUE(spinUntil([&] { return p.position() == QPoint(310, 220); }, 5000));
    // A double click on the analyser goes on to the next style.
    xdotool({"mousemove", "--window", p.window, "60", "170", "click", "--repeat", "2", "--delay",
             "80", "1"});
    // A click high on the buffer slider (the biggest threshold at the top, the smallest at the
    // bottom) sets a large threshold; the slider lies at 269,11 in the window, 15 × 94.
    xdotool({"mousemove", "--window", p.window, "276", "22", "click", "1"});
    // The style is the analyser's bar width on the screen, 1 pixel in style 2: wait for it.
    EXPECT_TRUE(spinUntil([&] { return barWidthOnScreen(p) == 1; }, 10000, 250))
        << "the double click did not change the style";
    // Stopped, so the menu's last item is the exit command.
    stopStation(p);
    ASSERT_EQ(p.exitThroughMenu(), 0) << "the exit command did not end the player";
    const QByteArray first = p.file("Settings.ini");
    EXPECT_EQ(settingOf(first, "Left"), "310");
    EXPECT_EQ(settingOf(first, "Top"), "220");
    EXPECT_EQ(settingOf(first, "SpecType"), "2");
    const int buffer = settingOf(first, "PreLoading").toInt();
    EXPECT_GT(buffer, 70) << first.toStdString();

    // Started again, playing again: the threshold decides when.
    p.writeFile("fixplay.tmp", "0\r\n");
    const int before = p.size();
    p.launch();
    ASSERT_FALSE(p.window.isEmpty()) << "no main window after the restart";
    EXPECT_EQ(p.position(), QPoint(310, 220));
    ASSERT_GE(p.waitFor("Playing", "", before, 20000), 0);
    // The threshold is in force: buffering went past it before the station played.
    int lastShown = -1;
    for (const TraceLine& l : p.trace().mid(before)) {
        if (l.what == "Playing") break;
        static const QRegularExpression pct(QStringLiteral("^Буферизация \\.\\.\\. (\\d+)%$"));
        if (const auto m = pct.match(l.text); l.what == "stationText" && m.hasMatch())
            lastShown = m.captured(1).toInt();
    }
    EXPECT_GT(lastShown, buffer);
    EXPECT_TRUE(spinUntil([&] { return barWidthOnScreen(p) == 1; }, 10000, 250))
        << "the analyser is not in the saved style";
    stopStation(p);
    ASSERT_EQ(p.exitThroughMenu(), 0);
    const QByteArray second = p.file("Settings.ini");
    EXPECT_EQ(settingOf(second, "Left"), "310");
    EXPECT_EQ(settingOf(second, "Top"), "220");
    EXPECT_EQ(settingOf(second, "SpecType"), "2");
    EXPECT_EQ(settingOf(second, "PreLoading").toInt(), buffer);
}

// A second start of the same copy asks " Внимание!" first; No ends it and leaves the
// running copy alone.
TEST(PlayerFeatures, ASecondLaunchAsksAndNoEndsIt) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p({});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";

    QProcess second;
    second.setProcessEnvironment(p.environment());
    second.setWorkingDirectory(p.dir.path());
    second.start(p.dir.path() + "/tembrola", {});
    ASSERT_TRUE(second.waitForStarted(5000));
    const QString pid = QString::number(second.processId());
    QString box;
    ASSERT_TRUE(spinUntil(
        [&] {
            box = xdotool(
                      {"search", "--all", "--onlyvisible", "--pid", pid, "--name", "^ Внимание!$"})
                      .section('\n', 0, 0);
            return !box.isEmpty();
        },
        15000, 200))
        << "no question from the second copy";
    // The second copy shows nothing else: no main window of its own.
    EXPECT_TRUE(
        xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name", "^Tembrola [0-9]"})
            .isEmpty());
    // Escape answers No (also the default button); a box that has just come up may miss the
    // first key.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        xdotool({"windowfocus", "--sync", box});
        xdotool({"key", "Escape"});
        ended = second.waitForFinished(3000);
    }
    ASSERT_TRUE(ended) << "the second copy did not end after No";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(p.process.state(), QProcess::Running);
    EXPECT_FALSE(xdotool({"search", "--onlyvisible", "--name", "^Tembrola [0-9]"}).isEmpty());
}

// A station whose server sends no faster than it plays: the player starts only once the
// buffer holds more than the set share, so a larger threshold starts it later.
TEST(PlayerFeatures, ThePreBufferThresholdDecidesWhenPlaybackStarts) {
    REQUIRE_FIXTURE();
    // 128 kbit/s: a buffer of 128 × 625 = 80000 bytes (5 s); sent at 16000 bytes a second.
    const std::string clip = tone::encodedClip(440, 14.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_GT(clip.size(), 200000u);
    testsupport::MiniHttpServer server;
    testsupport::Script slow;
    slow.send("ICY 200 OK\r\nicy-name:Slow\r\nicy-br:128\r\nContent-Type: audio/mpeg\r\n\r\n");
    for (size_t at = 0; at < 13 * 16000 && at < clip.size(); at += 2000)
        slow.send(clip.substr(at, 2000)).pause(125);
    server.route("/slow", slow);

    QMap<int, qint64> startMs;  // threshold → ms from the first buffering line to playing
    for (int threshold : {20, 70}) {
        SCOPED_TRACE(threshold);
        e2e::PlayerProcess p(
            {{"StationsBtn/0.ini",
              stationFile("Slow", "Slow", QString::fromStdString(server.url("/slow"))).toUtf8()},
             {"Settings.ini",
              testsupport::settingsFile({{"PreLoading", QString::number(threshold)}})}});
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        p.clickStation(0);
        static const QRegularExpression pct(QStringLiteral("^Буферизация \\.\\.\\. (\\d+)%$"));
        auto buffering = [](const TraceLine& l) {
            return l.what == "stationText" && pct.match(l.text).hasMatch();
        };
        const int first = p.waitFor(buffering, 0, 15000);
        ASSERT_GE(first, 0);
        testsupport::Stopwatch clock;
        const int playing = p.waitFor("Playing", "", first, 20000);
        ASSERT_GE(playing, 0);
        startMs[threshold] = clock.ms();
        // What the buffer held on the way: shares up to the threshold without playing, the
        // start after the first share above it.
        QList<int> shown;
        const auto lines = p.trace();
        for (int i = first; i < playing; ++i)
            if (buffering(lines[i])) shown << pct.match(lines[i].text).captured(1).toInt();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_GT(shown.last(), threshold) << "started before the buffer reached the threshold";
        EXPECT_GE(std::count_if(shown.begin(), shown.end(),
                                [&](int v) { return v > 0 && v <= threshold; }),
                  2)
            << "the buffer did not fill gradually";
        for (int i = 0; i + 1 < shown.size(); ++i) EXPECT_LE(shown[i], threshold);
    }
    // 50 % more of the buffer is 40000 bytes more, 2.5 s at the server's pace.
    EXPECT_GE(startMs[70] - startMs[20], 1500)
        << startMs[20] << " ms against " << startMs[70] << " ms";
}

// A title sent in Windows-1251 shows garbled while titles are read as UTF-8; the menu's
// switch of the title encoding shows it right.
TEST(PlayerFeatures, TheEncodingSwitchShowsAWindows1251Title) {
    REQUIRE_FIXTURE();
    const QString title = QStringLiteral("Кино - Группа крови");
    const std::string ansi = codepage::toAnsi(title).toStdString();
    const std::string clip = tone::encodedClip(440, 12.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty());
    const size_t metaint = 8000;
    std::map<size_t, std::string> blocks;
    for (size_t i = 0; i * metaint < clip.size(); ++i)
        blocks[i] = testsupport::icyBlock(testsupport::streamTitle(ansi));
    testsupport::MiniHttpServer server;
    server.route("/cp1251",
                 testsupport::Script::reply("ICY 200 OK",
                                            {"icy-name:Cyrillic", "icy-br:128", "icy-metaint:8000",
                                             "Content-Type: audio/mpeg"},
                                            testsupport::icyInterleave(clip, metaint, blocks)));
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini",
          stationFile("Cyr", "Cyrillic", QString::fromStdString(server.url("/cp1251"))).toUtf8()}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    p.clickStation(0);
    const int playing = p.waitFor("Playing", "", 0, 15000);
    ASSERT_GE(playing, 0);
    const QString garbled = QString::fromUtf8(ansi);
    ASSERT_NE(garbled, title);
    ASSERT_GE(p.waitFor("titleText", garbled, 0, 15000), 0) << "the title read as UTF-8 not shown";

    // Main menu → "Кодировка" → "Трек" (the copy item is off when the menu opens from the
    // analyser, so the first item reached is "MUTE ON").
    const int before = p.size();
    p.menuKeys(e2e::PlayerProcess::MenuFrom::Analyser, {"Down", "Down", "Right", "Return"});
    EXPECT_GE(p.waitFor("titleText", title, before, 15000), 0)
        << "the title not shown in Windows-1251";
    EXPECT_GE(p.waitFor(
                  [](const TraceLine& l) {
                      return l.what == "Status" && l.text.endsWith("| ANSI/UTF-8");
                  },
                  before, 10000),
              0);
}

// The computer-volume slider follows a change of the sink's volume made outside the player.
TEST(PlayerFeatures, TheComputerVolumeSliderFollowsTheSink) {
    REQUIRE_FIXTURE();
    const QString sink = qEnvironmentVariable("TEMBROLA_TEST_SINK", "tembrola_test");
    const QString was = e2e::run("pactl", {"get-sink-volume", sink}).section('/', 1, 1).trimmed();
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
         {"fixplay.tmp", "0\r\n"}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);  // the slider works while the output is open
    xdotool({"mousemove", "1270", "1010"});            // a slider under the mouse is left alone

    // The slider's handle: the only thing in the slider's top rows (the groove runs lower).
    // The slider lies at 16,239 in the window, 252 × 15.
    auto handleX = [&]() -> double {
        const QByteArray rgb = p.grab(16, 240, 252, 2);
        if (rgb.isEmpty()) return -1;
        QMap<QByteArray, int> count;
        for (int i = 0; i < rgb.size(); i += 3) ++count[rgb.mid(i, 3)];
        QByteArray background;
        for (auto it = count.begin(); it != count.end(); ++it)
            if (background.isEmpty() || it.value() > count[background]) background = it.key();
        double sum = 0;
        int n = 0;
        for (int i = 0; i < rgb.size(); i += 3)
            if (rgb.mid(i, 3) != background) {
                sum += (i / 3) % 252;
                ++n;
            }
        return n ? sum / n : -1;
    };
    // Sets the sink's volume and waits until the handle has come to rest.
    auto handleAt = [&](const char* percent) {
        e2e::run("pactl", {"set-sink-volume", sink, percent});
        double x = -2, last = -3;
        spinUntil(
            [&] {
                last = x;
                x = handleX();
                return x >= 0 && std::abs(x - last) < 0.5;
            },
            5000, 400);
        return x;
    };
    const double x0 = handleAt("0%"), x100 = handleAt("100%");
    ASSERT_GE(x0, 0);
    ASSERT_GT(x100 - x0, 150) << x0 << " .. " << x100;
    // Level 0.5 is position round(100 × 0.5^(4/7)) = 67, level 0.2 position 40.
    const double x50 = handleAt("50%"), x20 = handleAt("20%");
    EXPECT_NEAR((x50 - x0) / (x100 - x0), 0.67, 0.02) << x50;
    EXPECT_NEAR((x20 - x0) / (x100 - x0), 0.40, 0.02) << x20;
    e2e::run("pactl", {"set-sink-volume", sink, was.isEmpty() ? QStringLiteral("100%") : was});
}

}  // namespace
