// The sound device under a playing station changes: the sink it plays on goes away (a USB
// headset pulled), the user picks another default output, or the sound server drops the
// player's stream (what a server does with a stream it cannot move). Each time the station
// goes on, on the default device, with no stop, no error box and one sound stream.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <functional>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
#include "sound_streams.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::run;
using e2e::stationFile;
using e2e::TraceLine;
using testsupport::spinUntil;

const QString kFixtureSink = QStringLiteral("tembrola_test");
const QString kSecondSink = QStringLiteral("tembrola_second");

// Columns of `pactl list short <what>`, one list per line.
QList<QStringList> shortList(const QString& what) {
    QList<QStringList> rows;
    for (const QString& line :
         run("pactl", {"list", "short", what}).split('\n', Qt::SkipEmptyParts))
        rows << line.split('\t');
    return rows;
}
QString moduleOfSink(const QString& sink) {
    for (const QStringList& row : shortList("modules"))
        if (row.size() > 2 && row[2].split(' ').contains("sink_name=" + sink)) return row[0];
    return {};
}
QStringList soundStreams() {
    QStringList ids;
    for (const QStringList& row : shortList("sink-inputs")) ids << row[0];
    return ids;
}
QString loadSink(const QString& sink) {
    return run("pactl", {"load-module", "module-null-sink", "sink_name=" + sink,
                         "rate=" + QString::number(tone::kRate)});
}

// A second sink beside the fixture's for one test. Afterwards the fixture's sink is there
// again and the default, and the second one is gone.
class SecondSink {
public:
    SecondSink() : module_(loadSink(kSecondSink)) {}
    ~SecondSink() {
        if (moduleOfSink(kFixtureSink).isEmpty()) loadSink(kFixtureSink);
        run("pactl", {"set-default-sink", kFixtureSink});
        if (!module_.isEmpty()) run("pactl", {"unload-module", module_});
    }
    SecondSink(const SecondSink&) = delete;
    SecondSink& operator=(const SecondSink&) = delete;
    bool loaded() const { return !module_.isEmpty(); }

private:
    QString module_;
};

// The station's 440 Hz tone is heard on `sink` within `ms`.
bool toneHeardOn(const QString& sink, int ms) {
    const std::string name = sink.toStdString();
    if (!spinUntil([&] { return tone::monitorLevel(0.3, name) > 300.0; }, ms, 100)) return false;
    const auto rec = tone::recordMonitor(1.0, name);
    return tone::recordedFully(rec, 1.0) && std::abs(tone::dominantFrequency(rec) - 440.0) < 10.0;
}

struct DeviceChange {
    const char* what;
    std::function<void()> change;
    QString heardOn;  // the sink that plays the station afterwards
};

TEST(OutputDevice, TheStationGoesOnOnTheDefaultDeviceWhenItsOwnChangesOrGoes) {
    REQUIRE_FIXTURE();
    const DeviceChange cases[] = {
        {"the sink it plays on is removed",
         [] {
             run("pactl", {"unload-module", moduleOfSink(kFixtureSink)});
         },
         kSecondSink},
        {"another sink becomes the default",
         [] {
             run("pactl", {"set-default-sink", kSecondSink});
         },
         kSecondSink},
        {"the server drops its stream", [] { EXPECT_EQ(testsupport::dropPlaybackStreams(), 1); },
         kFixtureSink},
    };
    for (const DeviceChange& c : cases) {
        SCOPED_TRACE(c.what);
        SecondSink second;
        ASSERT_TRUE(second.loaded()) << "no second sink";
        e2e::PlayerProcess p(
            {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
             {"Settings.ini", testsupport::settingsFile({{"Left", "100"},
                                                         {"Top", "100"},
                                                         {"SystemSounds", "0"},
                                                         {"RestartLostSignal", "0"}})},
             {"fixplay.tmp", "0\r\n"}});
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
        ASSERT_TRUE(toneHeardOn(kFixtureSink, 10000)) << "the station is not heard at first";

        const int changed = p.size();
        c.change();
        EXPECT_TRUE(toneHeardOn(c.heardOn, 8000))
            << "the station is not heard on " << c.heardOn.toStdString();
        // Still the one station, never stopped, and one stream on the server.
        EXPECT_TRUE(spinUntil([] { return soundStreams().size() == 1; }, 5000))
            << soundStreams().join(' ').toStdString();
        const auto stopped = [](const TraceLine& l) {
            return l.what == "Released" || l.what == "ErrorBox" || l.what == "LostSignal";
        };
        EXPECT_LT(p.waitFor(stopped, changed, 0), 0) << "the station stopped";
        EXPECT_EQ(p.process.state(), QProcess::Running);
        p.stop();
    }
}

}  // namespace
