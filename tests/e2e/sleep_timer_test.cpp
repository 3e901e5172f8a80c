// The real player with its sleep timer and its start-up station: a one-minute timer fades
// the radio out on the sound server and stops it on time; a start with AutoRunStation 1
// plays the chosen station.
#include <gtest/gtest.h>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
#include "tone.h"

namespace {

using e2e::mount;

QByteArray station() {
    return e2e::stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8();
}

TEST(SleepTimer, AOneMinuteTimerFadesTheRadioToSilenceAndStopsIt) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", station()},
         {"Settings.ini",
          testsupport::settingsFile({{"Left", "100"}, {"Top", "100"}, {"Volume", "0.5"}})},
         {"fixplay.tmp", "0\r\n"}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    const int from = p.size();
    p.click(269, 116);  // the sleep-timer switch; its slider at 0 gives one minute
    ASSERT_GE(p.waitFor("sleepTime", "0:01:00", from, 5000), 0);
    int at = p.waitFor("sleepTime", "0:00:14", from, 60000);
    ASSERT_GE(at, 0);
    const double loud = tone::monitorLevel(1.5);
    at = p.waitFor("sleepTime", "0:00:06", at, 15000);
    ASSERT_GE(at, 0);
    const double fading = tone::monitorLevel(1.0);
    at = p.waitFor("sleepTime", "0:00:01", at, 10000);
    ASSERT_GE(at, 0);
    const double silent = tone::monitorLevel(0.8);
    EXPECT_GT(loud, 300);
    EXPECT_LT(fading, loud * 0.8);
    EXPECT_GT(fading, silent);
    EXPECT_LT(silent, loud * 0.05);
    // At the end the radio is off and the timer shows zero.
    EXPECT_GE(p.waitFor("sleepTime", "0:00:00", at, 5000), 0);
    EXPECT_GE(p.waitFor("stationText", "Тишина в эфире", at, 5000), 0);
    EXPECT_EQ(p.exitThroughMenu(), 0);
}

TEST(StartUp, AutoRunStationPlaysTheChosenStation) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(
        {{"StationsBtn/2.ini", station()},
         {"Settings.ini", testsupport::settingsFile({{"Left", "100"},
                                                     {"Top", "100"},
                                                     {"AutoRunStation", "1"},
                                                     {"AutoPlayStation", "2"}})}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const int playing = p.waitFor("Playing", "", 0, 20000);
    ASSERT_GE(playing, 0);
    bool second = false;
    for (const e2e::TraceLine& l : p.trace().mid(0, playing))
        if (l.what == "Station") second = l.text == "2";
    EXPECT_TRUE(second) << "the station started is not button 2";
}

}  // namespace
