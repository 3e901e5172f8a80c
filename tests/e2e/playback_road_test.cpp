// The station road with the real player under the test fixture: station buttons pointed at
// the local Icecast mounts through per-button files, clicked with xdotool; what the player
// shows is read from its display trace (TEMBROLA_DISPLAY_TRACE), what it plays from the
// monitor of the fixture's null sink.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "mini_http_server.h"
#include "player_process.h"
#include "settings_template.h"
#include "test_paths.h"
#include "tone.h"
#include "tone_clip.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::run;
using e2e::setTitle;
using e2e::stationFile;
using e2e::TraceLine;
using e2e::xdotool;

// The player with per-button station files and, when given, a restart marker.
class Player : public e2e::PlayerProcess {
public:
    explicit Player(const std::map<int, QString>& buttons, const QByteArray& fixPlay = {})
        : PlayerProcess(files(buttons, fixPlay)) {}

private:
    static std::map<QString, QByteArray> files(const std::map<int, QString>& buttons,
                                               const QByteArray& fixPlay) {
        std::map<QString, QByteArray> out;
        for (const auto& [index, content] : buttons)
            out["StationsBtn/" + QString::number(index) + ".ini"] = content.toUtf8();
        if (!fixPlay.isEmpty()) out["fixplay.tmp"] = fixPlay;
        return out;
    }
};

double dominantNow(double seconds = 1.5) {
    const auto rec = tone::recordMonitor(seconds);
    EXPECT_TRUE(tone::recordedFully(rec, seconds));
    return tone::dominantFrequency(rec);
}
double levelNow(double seconds = 0.6) {
    return tone::monitorLevel(seconds);
}
// Waits until the sink plays sound (or stays silent) for a short recording.
bool soundWithin(int ms) {
    return testsupport::spinUntil([] { return tone::monitorLevel(0.3) > 300.0; }, ms);
}
bool silenceWithin(int ms) {
    return testsupport::spinUntil([] { return tone::monitorLevel(0.3) < 30.0; }, ms);
}

TEST(PlaybackRoad, ClickPlaysTheStationShowsItsNameAndTitlesMutesAndStops) {
    REQUIRE_FIXTURE();
    Player p({{0, stationFile("Tone", "Local MP3", mount("/mp3"))},
              {3, stationFile("Ogg", "Local Ogg", mount("/ogg"))}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";

    // Tuning, buffering, the station's own name, then the name the server announces.
    p.clickStation(0);
    const int started = p.waitFor("Station", "0");
    ASSERT_GE(started, 0);
    const int tuning =
        p.waitFor("stationText", "Настраиваемся на волну радиостанции |Local MP3", started);
    ASSERT_GE(tuning, 0);
    const int buffering = p.waitFor(
        [](const TraceLine& l) {
            return l.what == "stationText" && l.text.startsWith("Буферизация ... ");
        },
        tuning);
    ASSERT_GE(buffering, 0);
    const int named = p.waitFor("stationText", "Local MP3", buffering);
    ASSERT_GE(named, 0);
    const int announced = p.waitFor("stationText", "Test mp3", named);
    ASSERT_GE(announced, 0);
    EXPECT_GE(p.waitFor("titleBox", "Test mp3", announced), 0);
    const int playing = p.waitFor("Playing", "", announced);
    ASSERT_GE(playing, 0);
    // The status line of a 128 kbit/s MP3 stream at 44.1 kHz (C locale: a decimal point).
    EXPECT_GE(p.waitFor("Status", "mp3/ stereo |  128kbps/ 44.1kHz  | UTF-8/UTF-8", started, 5000),
              0);

    // Every title change is shown.
    setTitle("Artist One - Song; Part 1");
    EXPECT_GE(p.waitFor("titleText", "Artist One - Song; Part 1", announced, 15000), 0);
    const int memo = p.waitFor("titleBox", "Artist One - Song; Part 1|Local MP3", announced, 5000);
    EXPECT_GE(memo, 0);

    // The right tone, once the radio volume is up.
    p.clickRadioVolumeNumber();
    ASSERT_TRUE(soundWithin(10000)) << "the station is not audible";
    EXPECT_NEAR(dominantNow(), 440.0, 5.0);

    // Alt+M mutes anywhere and un-mutes again.
    xdotool({"key", "alt+m"});
    ASSERT_GE(p.waitFor("HotKey", "Alt+M"), 0);
    EXPECT_TRUE(silenceWithin(3000)) << "not muted";
    EXPECT_LT(levelNow(), 30.0) << "the mute did not last";
    // The slider climbs back 4 % every 25 ms: full volume well within a few seconds.
    xdotool({"key", "alt+m"});
    EXPECT_TRUE(soundWithin(5000)) << "not un-muted";

    // A second click stops the radio; the output closes 3 s later.
    const int before = p.size();
    p.clickStation(0);
    const int stop = p.waitFor("Stop", "0", before);
    ASSERT_GE(stop, 0);
    EXPECT_GE(p.waitFor("stationText", "Тишина в эфире", stop, 2000), 0);
    QElapsedTimer t;
    t.start();
    const int closed = p.waitFor("Output", "closed", stop, 6000);
    ASSERT_GE(closed, 0);
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_LT(levelNow(), 30.0);
    // Without the output there is no global mute key: Alt+M, sent to the window itself, is
    // followed by a wheel notch down over the analyser, which the player handles after it.
    const int closedAt = p.size();
    xdotool({"windowfocus", "--sync", p.window});
    xdotool({"key", "--clearmodifiers", "alt+m"});
    xdotool({"mousemove", "--window", p.window, "60", "170", "click", "5"});
    const int marked = p.waitFor([](const e2e::TraceLine& l) { return l.what == "RadioVolume"; },
                                 closedAt, 5000);
    ASSERT_GE(marked, 0) << "the marking notch did not arrive";
    EXPECT_LT(p.waitFor("HotKey", "Alt+M", closedAt, 0), 0);

    // Another station plays its own tone (the output opens again).
    const int again = p.size();
    p.clickStation(3);
    ASSERT_GE(p.waitFor("Output", "open", again), 0);
    ASSERT_GE(p.waitFor("Playing", "", again, 15000), 0);
    ASSERT_TRUE(soundWithin(10000)) << "the second station is not audible";
    EXPECT_NEAR(dominantNow(), 660.0, 6.0);
}

TEST(PlaybackRoad, DeadAndSilentStationsShowTheirErrorBoxesAndReleaseTheButton) {
    REQUIRE_FIXTURE();
    testsupport::MiniHttpServer server;
    server.route("/silent", testsupport::Script().hold(14000));
    Player p(
        {{1, stationFile("Dead", "Dead station", "http://127.0.0.1:1/none")},
         {2, stationFile("Slow", "Slow station", QString::fromStdString(server.url("/silent")))},
         {0, stationFile("Tone", "Local MP3", mount("/mp3"))}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";

    auto closeErrorBox = [&] {
        QString box;
        QElapsedTimer t;
        t.start();
        while (box.isEmpty() && t.elapsed() < 5000) {
            box = xdotool({"search", "--onlyvisible", "--name", "Ошибка подключения"})
                      .section('\n', 0, 0);
            if (box.isEmpty()) QThread::msleep(100);
        }
        if (box.isEmpty()) return false;
        xdotool({"windowfocus", "--sync", box});
        xdotool({"key", "Return"});
        return true;
    };

    // A refused connection: the idle display, the box of error code 2, the button released.
    p.clickStation(1);
    const int tuning =
        p.waitFor("stationText", "Настраиваемся на волну радиостанции |Dead station");
    ASSERT_GE(tuning, 0);
    const int box = p.waitFor([](const TraceLine& l) { return l.what == "ErrorBox"; }, tuning);
    ASSERT_GE(box, 0);
    EXPECT_EQ(p.trace()[box].text,
              "Возможные причины:|- Радиостанция не в эфире|- Радиостанция сменила адрес|- "
              "Отсутствует подключение к Интернету");
    const int idle = p.waitFor("stationText", "Тишина в эфире", tuning, 0);
    EXPECT_TRUE(idle > tuning && idle < box);
    EXPECT_LT(p.waitFor(
                  [](const TraceLine& l) {
                      return l.what.startsWith("stationText") && l.text.startsWith("Буфер");
                  },
                  tuning, 0),
              0)
        << "no buffering after a failed open";
    ASSERT_TRUE(closeErrorBox());
    EXPECT_GE(p.waitFor("Released", "1", box), 0);

    // A server that never answers: a click meanwhile is refused; then the timeout box.
    const int slowStart = p.size();
    p.clickStation(2);
    ASSERT_GE(
        p.waitFor("stationText", "Настраиваемся на волну радиостанции |Slow station", slowStart),
        0);
    p.clickStation(0);
    EXPECT_GE(p.waitFor("Refused", "0", slowStart, 3000), 0);
    const int timeout =
        p.waitFor([](const TraceLine& l) { return l.what == "ErrorBox"; }, slowStart, 20000);
    ASSERT_GE(timeout, 0);
    EXPECT_EQ(p.trace()[timeout].text, "Время ожидания истекло,|попробуйте еще раз или позже");
    ASSERT_TRUE(closeErrorBox());
    EXPECT_GE(p.waitFor("Released", "2", timeout), 0);

    // The buttons are free again: the local station plays.
    const int after = p.size();
    p.clickStation(0);
    EXPECT_GE(p.waitFor("Playing", "", after, 15000), 0);
}

TEST(PlaybackRoad, ARestartMarkerResumesItsStationAndIsDeleted) {
    REQUIRE_FIXTURE();
    Player p({{6, stationFile("Tone", "Local MP3", mount("/mp3"))}}, "6\r\n");
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    EXPECT_GE(p.waitFor("stationText", "Настраиваемся на волну радиостанции |Local MP3"), 0);
    EXPECT_GE(p.waitFor("Playing", ""), 0);
    EXPECT_FALSE(QFile::exists(p.dir.path() + "/fixplay.tmp"));
}

// A station that starts at launch is connected before the window's start-up reads the
// settings (which creates Settings.ini in a copy without one), and that one connection is
// the one that plays. Cases: the restart marker, and the start-up station of the settings.
TEST(PlaybackRoad, AStationStartedAtLaunchConnectsBeforeTheSettingsAreRead) {
    REQUIRE_FIXTURE();
    const std::string mp3 = tone::encodedClip(440, 3.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(mp3.empty());
    for (const bool marker : {true, false}) {
        SCOPED_TRACE(marker ? "restart marker" : "start-up station");
        testsupport::MiniHttpServer server;
        testsupport::Script live;
        live.send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + mp3).hold(10000);
        server.route("/live", live);
        std::map<QString, QByteArray> files = {
            {"StationsBtn/3.ini",
             stationFile("Early", "Early MP3", QString::fromStdString(server.url("/live")))
                 .toUtf8()}};
        if (marker) {
            files["fixplay.tmp"] = "3\r\n";
        } else {
            files["Settings.ini"] =
                testsupport::settingsFile({{"AutoRunStation", "1"}, {"AutoPlayStation", "3"}});
        }
        e2e::PlayerProcess p(files, {}, false);
        const QString settingsPath = p.dir.path() + "/Settings.ini";
        const QDateTime before = QFileInfo(settingsPath).lastModified();
        // When the request reaches the server, and whether the settings were read by then.
        std::atomic<bool> stop{false}, seen{false};
        QDateTime settingsAtRequest;
        std::thread watch([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop && std::chrono::steady_clock::now() < end) {
                if (!server.requests().empty()) {
                    settingsAtRequest = QFileInfo(settingsPath).lastModified();
                    seen = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        p.launch();
        EXPECT_GE(p.waitFor("Playing", ""), 0);
        stop = true;
        watch.join();
        ASSERT_TRUE(seen.load());
        EXPECT_EQ(before, settingsAtRequest) << "the settings were read before the connection";
        EXPECT_NE(before, QFileInfo(settingsPath).lastModified());
        EXPECT_EQ(1u, server.requests().size());
    }
}

TEST(PlaybackRoad, ARestartMarkerWithoutAButtonStartsNothing) {
    REQUIRE_FIXTURE();
    Player p({{0, stationFile("Tone", "Local MP3", mount("/mp3"))}}, "25\r\n");
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    // The marker is read and removed early in the start; by the time the window is up an
    // output for a station would have been opened.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return !QFile::exists(p.dir.path() + "/fixplay.tmp"); }, 5000))
        << "the marker was not taken";
    EXPECT_LT(p.waitFor("Output", "open", 0, 1500), 0);
}

}  // namespace
