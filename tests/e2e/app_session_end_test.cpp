// The real player at the end of a run: a request to end from outside (SIGTERM, SIGHUP,
// SIGINT) and a sound device that cannot be opened both end the normal way, with exit code
// 0 and Settings.ini written; the radio volume set in one run is there in the next; and
// starting a station leaves the computer's volume as the user set it, even above 100 %, while
// the computer-volume slider sets it, on its curve.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <cstdlib>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
#include "wait.h"

namespace {

using e2e::mount;

QByteArray settingsFile(const char* volume, int autoRunStation = 0) {
    return testsupport::settingsFile({{"Left", "100"},
                                      {"Top", "100"},
                                      {"Volume", QString::fromLatin1(volume)},
                                      {"AutoRunStation", QString::number(autoRunStation)}});
}

QByteArray station() {
    return e2e::stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8();
}

// Line n (1-based) of a Settings.ini.
QByteArray line(const QByteArray& file, int n) {
    const QList<QByteArray> lines = file.split('\n');
    return n <= lines.size() ? lines[n - 1].trimmed() : QByteArray();
}

// Sends a signal and waits for the end: true when the player ended by itself with code 0.
bool endsNormallyOn(e2e::PlayerProcess& p, int sig) {
    ::kill(static_cast<pid_t>(p.process.processId()), sig);
    if (!p.process.waitForFinished(15000)) {
        ADD_FAILURE() << "still running " << strsignal(sig) << " later";
        return false;
    }
    EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.process.exitCode(), 0);
    return p.process.exitStatus() == QProcess::NormalExit && p.process.exitCode() == 0;
}

QString sinkVolume() {
    return e2e::run("pactl", {"get-sink-volume", "tembrola_test"});
}

// The sink's volume as the sound server counts it (its first channel; 65536 is 100 %), -1
// when pactl gave none.
int sinkLevel() {
    const QString v = sinkVolume();
    const int colon = v.indexOf(':', v.indexOf("front-left"));
    const int slash = v.indexOf('/', colon);
    return colon < 0 || slash < 0 ? -1 : v.mid(colon + 1, slash - colon - 1).trimmed().toInt();
}

// The slider's position whose level the sink holds: the level is (position / 100) ^ 1.75 of
// full; -1 when no position from 0 to 100 gives it.
int sliderPositionOfSink() {
    const int level = sinkLevel();
    for (int position = 0; position <= 100; ++position)
        if (std::abs(std::lround(65536.0 * std::pow(position / 100.0, 1.75)) - level) <= 1)
            return position;
    return -1;
}

}  // namespace

TEST(SessionEnd, ARequestToEndWritesTheSettingsAndTheVolumeIsThereNextTime) {
    REQUIRE_FIXTURE();
    const std::map<QString, QByteArray> files = {{"Settings.ini", settingsFile("0.2")}};
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        QByteArray written;
        {
            e2e::PlayerProcess p(files);
            ASSERT_FALSE(p.window.isEmpty()) << "no main window";
            p.clickRadioVolumeNumber();  // the radio volume climbs to 100
            QThread::msleep(2000);       // the climb takes 25 steps of 25 ms
            ASSERT_TRUE(endsNormallyOn(p, sig));
            written = p.file("Settings.ini");
        }
        EXPECT_EQ(line(written, 4), "Volume=1");
        EXPECT_EQ(written.count('\n'), 30);
        // The next start comes back at that volume and keeps it.
        e2e::PlayerProcess again({{"Settings.ini", written}});
        ASSERT_FALSE(again.window.isEmpty());
        ASSERT_TRUE(endsNormallyOn(again, SIGTERM));
        EXPECT_EQ(line(again.file("Settings.ini"), 4), "Volume=1");
    }
}

TEST(SessionEnd, NoSoundServerShowsTheMessageAndEndsNormally) {
    REQUIRE_FIXTURE();
    // The station of button 0 starts with the program; the sound server is nowhere.
    e2e::PlayerProcess p(
        {{"Settings.ini", settingsFile("0.2", 1)}, {"StationsBtn/0.ini", station()}},
        {{"PULSE_SERVER", "unix:/nonexistent/tembrola-test/native"}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const int box = p.waitFor(
        [](const e2e::TraceLine& l) {
            return l.what == "ErrorBox" && l.text.startsWith("Звуковое устройство не обнаружено");
        },
        0, 20000);
    ASSERT_GE(box, 0) << "no message about the sound device";
    // What the end writes is written anew.
    p.removeFile("Settings.ini");
    // Answer the message: Enter on each of the player's windows (the box takes it).
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
            for (const QString& w : p.windows())
                e2e::xdotool({"windowfocus", "--sync", w, "key", "--clearmodifiers", "Return"});
            return p.process.waitForFinished(300);
        },
        10000))
        << "the player did not end after the message";
    EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.process.exitCode(), 0);
    EXPECT_EQ(p.file("Settings.ini").count('\n'), 30);
}

TEST(SessionEnd, StartingAStationLeavesTheComputersVolumeAlone) {
    REQUIRE_FIXTURE();
    ASSERT_FALSE(
        e2e::run("pactl", {"set-sink-volume", "tembrola_test", "150%"}).contains("ailure"));
    const QString before = sinkVolume();
    ASSERT_TRUE(before.contains("150%")) << before.toStdString();
    {
        e2e::PlayerProcess p(
            {{"Settings.ini", settingsFile("0.2")}, {"StationsBtn/0.ini", station()}});
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        p.clickStation(0);
        ASSERT_GE(p.waitFor("Playing", "", 0, 15000), 0);
        QThread::msleep(1500);  // many polls of the computer volume (every 50 ms)
        EXPECT_EQ(sinkVolume(), before);
        ASSERT_TRUE(endsNormallyOn(p, SIGTERM));
    }
    EXPECT_EQ(sinkVolume(), before);
    e2e::run("pactl", {"set-sink-volume", "tembrola_test", "100%"});
}

// The computer-volume slider is the sink's volume: a click on it moves the handle there and
// the sound server's volume with it.
TEST(SessionEnd, TheComputerVolumeSliderSetsTheSinksVolume) {
    REQUIRE_FIXTURE();
    ASSERT_FALSE(
        e2e::run("pactl", {"set-sink-volume", "tembrola_test", "100%"}).contains("ailure"));
    ASSERT_EQ(sinkLevel(), 65536);
    {
        e2e::PlayerProcess p(
            {{"Settings.ini", settingsFile("0.2")}, {"StationsBtn/0.ini", station()}});
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        p.clickStation(0);
        ASSERT_GE(p.waitFor("Playing", "", 0, 15000), 0);
        // The slider lies at 16,239, 252 pixels wide; its handle takes a few of them, so the
        // position a click gives lies within a few of the click's share of the width.
        for (int percent : {25, 70}) {
            SCOPED_TRACE(percent);
            p.click(16 + 252 * percent / 100, 246);
            EXPECT_TRUE(testsupport::spinUntil(
                [&] { return std::abs(sliderPositionOfSink() - percent) <= 3; }, 5000, 100))
                << sinkVolume().toStdString();
        }
    }
    e2e::run("pactl", {"set-sink-volume", "tembrola_test", "100%"});
}
