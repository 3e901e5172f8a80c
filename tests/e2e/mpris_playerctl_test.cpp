// The desktop's media controls with the real player and the real playerctl on the fixture's
// session bus: what playerctl reads follows the window, and what it asks for acts on the
// window the way its own controls do (the station heard on the sink's monitor, the slider
// in the display trace).
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <cmath>

#include "fixture.h"
#include "player_process.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::stationFile;
using e2e::xdotool;
using testsupport::spinUntil;

QString playerctl(const QStringList& args) {
    return e2e::run("playerctl", QStringList{"--player=tembrola"} + args, 10000);
}

// Calls a method of the player's root interface (playerctl has no command for them).
void callRoot(const QString& method) {
    e2e::run("dbus-send", {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.tembrola",
                           "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2." + method});
}

// playerctl shows an object path in quotes.
QString trackId() {
    QString id = playerctl({"metadata", "mpris:trackid"});
    id.remove('\'');
    return id;
}

bool statusBecomes(const QString& status, int ms = 15000) {
    return spinUntil([&] { return playerctl({"status"}) == status; }, ms, 100);
}

// The tone heard now, once the sink plays something; 0 when it stays silent.
double toneHeard() {
    if (!spinUntil([] { return tone::monitorLevel(0.3) > 300.0; }, 15000)) return 0;
    const auto rec = tone::recordMonitor(1.5);
    EXPECT_TRUE(tone::recordedFully(rec, 1.5));
    return tone::dominantFrequency(rec);
}

// Waits until the station of the given tone is what the sink plays.
bool hears(double hz) {
    return spinUntil([&] { return std::abs(toneHeard() - hz) < hz * 0.02; }, 30000, 200);
}

bool silent() {
    return spinUntil([] { return tone::monitorLevel(0.3) < 30.0; }, 5000);
}

bool shown(const e2e::PlayerProcess& p) {
    return p.windows().contains(p.window);
}

TEST(MediaControls, PlayerctlFollowsTheWindowAndDrivesIt) {
    REQUIRE_FIXTURE();
    ASSERT_FALSE(e2e::run("playerctl", {"--version"}).isEmpty())
        << "playerctl is missing (scripts/install-deps.sh --test installs it)";
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
         {"StationsBtn/1.ini", stationFile("Ogg", "Local Ogg", mount("/ogg")).toUtf8()}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_TRUE(statusBecomes("Stopped")) << "the player is not on the session bus";
    EXPECT_EQ(trackId(), "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    // Every change of status reaches a listener (PropertiesChanged), in order.
    QProcess follower;
    follower.start("playerctl", {"--player=tembrola", "--follow", "status"});
    ASSERT_TRUE(follower.waitForStarted(5000));
    QThread::msleep(500);

    // A click on a station button.
    p.clickStation(0);
    ASSERT_TRUE(statusBecomes("Playing")) << "status did not follow the click";
    EXPECT_EQ(playerctl({"metadata", "xesam:album"}), "Local MP3");
    EXPECT_EQ(playerctl({"metadata", "xesam:url"}), mount("/mp3"));

    // A title set through Icecast's admin, split at its " - ".
    e2e::setTitle("Artist One - Song Two");
    ASSERT_TRUE(spinUntil(
        [] {
            return playerctl({"metadata", "title"}) == "Song Two";
        },
        20000, 200));
    EXPECT_EQ(playerctl({"metadata", "artist"}), "Artist One");
    const QString firstId = trackId();
    EXPECT_TRUE(firstId.startsWith("/org/tembrola/")) << firstId.toStdString();

    // The volume moves the radio volume slider, and the slider the volume.
    const int fromVolume = p.size();
    playerctl({"volume", "0.5"});
    EXPECT_GE(p.waitFor("RadioVolume", "50", fromVolume), 0) << "the slider did not move";
    EXPECT_EQ(playerctl({"volume"}).toDouble(), 0.5);
    p.clickRadioVolumeNumber();  // the window's own way to full volume
    EXPECT_TRUE(spinUntil([] { return playerctl({"volume"}).toDouble() == 1.0; }, 10000, 100));
    ASSERT_TRUE(hears(440)) << "the first station is not heard";

    // Next and previous press the neighbouring buttons that have a station.
    int from = p.size();
    playerctl({"next"});
    EXPECT_GE(p.waitFor("Station", "1", from), 0);
    EXPECT_TRUE(hears(660)) << "next did not bring the second station";
    EXPECT_TRUE(statusBecomes("Playing"));
    from = p.size();
    playerctl({"previous"});
    EXPECT_GE(p.waitFor("Station", "0", from), 0);
    EXPECT_TRUE(hears(440)) << "previous did not bring the first station back";

    // Play-pause stops the station as its button does, and starts it again.
    from = p.size();
    playerctl({"play-pause"});
    EXPECT_GE(p.waitFor("Stop", "0", from), 0);
    EXPECT_TRUE(statusBecomes("Stopped"));
    EXPECT_TRUE(silent()) << "play-pause did not stop the sound";
    from = p.size();
    playerctl({"play-pause"});
    EXPECT_GE(p.waitFor("Station", "0", from), 0);
    EXPECT_TRUE(statusBecomes("Playing"));
    EXPECT_TRUE(hears(440)) << "play-pause did not start the station again";
    // The same title is the same track.
    ASSERT_TRUE(spinUntil(
        [] {
            return playerctl({"metadata", "title"}) == "Song Two";
        },
        20000, 200));
    EXPECT_EQ(trackId(), firstId);

    // Pause stops the station as its button does and Play presses it again; a Play while it
    // plays and a Pause while stopped change nothing. The player answers the bus in order: a
    // volume asked for after them shows that they were handled.
    const auto handledUpTo = [&](const char* volume, const char* percent, int since) {
        playerctl({"volume", volume});
        EXPECT_GE(p.waitFor("RadioVolume", percent, since), 0) << "the bus went unanswered";
    };
    from = p.size();
    playerctl({"play"});
    handledUpTo("0.9", "90", from);
    EXPECT_LT(p.waitFor("Stop", "0", from, 0), 0) << "Play stopped the playing station";
    EXPECT_EQ(playerctl({"status"}), "Playing");
    from = p.size();
    playerctl({"pause"});
    EXPECT_GE(p.waitFor("Stop", "0", from), 0);
    EXPECT_TRUE(statusBecomes("Stopped"));
    EXPECT_TRUE(silent()) << "Pause did not stop the sound";
    from = p.size();
    playerctl({"pause"});
    handledUpTo("1.0", "100", from);
    EXPECT_LT(p.waitFor("Station", "0", from, 0), 0) << "Pause started the station";
    from = p.size();
    playerctl({"play"});
    EXPECT_GE(p.waitFor("Station", "0", from), 0);
    EXPECT_TRUE(statusBecomes("Playing"));
    EXPECT_TRUE(hears(440)) << "Play did not start the station again";

    // A stream link opened from the desktop plays through URLBox.
    from = p.size();
    playerctl({"open", mount("/aac")});
    EXPECT_GE(p.waitFor("Station", "4", from), 0);
    EXPECT_GE(p.waitFor("ArchiveLink", mount("/aac"), from), 0);
    EXPECT_TRUE(hears(550)) << "the opened link is not heard";
    EXPECT_EQ(playerctl({"metadata", "xesam:url"}), mount("/aac"));

    // Stop stops.
    playerctl({"stop"});
    EXPECT_TRUE(statusBecomes("Stopped"));
    EXPECT_TRUE(silent()) << "stop did not stop the sound";

    follower.kill();
    follower.waitForFinished(2000);
    const QStringList seen =
        QString::fromUtf8(follower.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Stopped at the start, then each start and stop above (a change of station may pass
    // through Stopped while the new one connects).
    QStringList changes;
    for (const QString& s : seen)
        if (changes.isEmpty() || changes.last() != s) changes << s;
    EXPECT_GE(changes.size(), 5) << seen.join(',').toStdString();
    EXPECT_EQ(changes.value(1), "Playing") << seen.join(',').toStdString();
    EXPECT_EQ(changes.last(), "Stopped") << seen.join(',').toStdString();
}

// Raise shows a window hidden in the tray; Quit ends the player through its exit command,
// even while a station plays.
TEST(MediaControls, RaiseShowsTheHiddenWindowAndQuitEndsThePlayer) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_TRUE(statusBecomes("Stopped")) << "the player is not on the session bus";

    xdotool({"windowfocus", "--sync", p.window});
    QThread::msleep(150);
    xdotool({"key", "--clearmodifiers", "ctrl+h"});
    ASSERT_TRUE(spinUntil([&] { return !shown(p); }, 5000)) << "Ctrl+H did not hide the window";
    callRoot("Raise");
    EXPECT_TRUE(spinUntil([&] { return shown(p); }, 5000)) << "Raise did not show the window";

    p.clickStation(0);
    ASSERT_TRUE(statusBecomes("Playing"));
    callRoot("Quit");
    ASSERT_TRUE(p.process.waitForFinished(15000)) << "Quit did not end the player";
    EXPECT_EQ(p.process.exitCode(), 0);
}

}  // namespace
