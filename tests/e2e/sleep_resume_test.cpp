// The computer sleeps and wakes up while the player runs. After a suspend the station's old
// connection is dead, however alive it may look for minutes: on waking, a station that was
// on connects again at once, on a new connection; a player with nothing on stays quiet.
// systemd-logind is a stand-in on a private system bus of the test's (the player's
// DBUS_SYSTEM_BUS_ADDRESS), which announces the sleep and the wake-up.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
#include "test_bus.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::run;
using e2e::stationFile;
using e2e::TraceLine;
using testsupport::spinUntil;

// The stand-in logind on the test's bus, announcing a sleep (true) or a wake-up (false).
class Logind {
public:
    Logind()
        : service_(QDBusConnection::connectToBus(bus_.address, QStringLiteral("sleep-login1"))) {
        up_ = !bus_.address.isEmpty() &&
              service_.registerObject("/org/freedesktop/login1", &manager_,
                                      QDBusConnection::ExportAllSlots) &&
              service_.registerService("org.freedesktop.login1");
    }
    ~Logind() { QDBusConnection::disconnectFromBus(QStringLiteral("sleep-login1")); }
    Logind(const Logind&) = delete;
    Logind& operator=(const Logind&) = delete;
    bool up() const { return up_; }
    QString address() const { return bus_.address; }
    bool prepareForSleep(bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << start;
        return service_.send(signal);
    }

private:
    testsupport::TestBus bus_;
    QDBusConnection service_;
    testsupport::Login1StandIn manager_;
    bool up_ = false;
};

// Local ports of the player's connections to the fixture's Icecast.
QStringList icecastConnections(qint64 pid) {
    const QString port = qEnvironmentVariable("ICECAST_PORT");
    const QString out = run("ss", {"-Htnp", "state", "established", "dport", "=", ":" + port});
    QStringList ports;
    static const QRegularExpression row(R"(:(\d+)\s+\S+:\d+\s+users:.*pid=(\d+),)");
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const auto m = row.match(line);
        if (m.hasMatch() && m.captured(2).toLongLong() == pid) ports << m.captured(1);
    }
    return ports;
}

std::map<QString, QByteArray> playerFiles(bool playAtStart) {
    std::map<QString, QByteArray> files{
        {"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
        {"Settings.ini", testsupport::settingsFile({{"Left", "100"},
                                                    {"Top", "100"},
                                                    {"SystemSounds", "0"},
                                                    {"RestartLostSignal", "0"}})}};
    if (playAtStart) files["fixplay.tmp"] = "0\r\n";
    return files;
}

bool connectsAgain(const TraceLine& l) {
    return l.what == "WokeUp" || l.what == "Station";
}

TEST(SleepResume, AStationThatWasOnConnectsAgainAtOnceOnWakingUp) {
    REQUIRE_FIXTURE();
    Logind logind;
    ASSERT_TRUE(logind.up()) << "no stand-in logind";
    e2e::PlayerProcess p(playerFiles(true), {{"DBUS_SYSTEM_BUS_ADDRESS", logind.address()}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    const qint64 pid = p.process.processId();
    QStringList before;
    ASSERT_TRUE(spinUntil([&] { return (before = icecastConnections(pid)).size() == 1; }, 5000))
        << before.join(' ').toStdString();

    const int asleep = p.size();
    ASSERT_TRUE(logind.prepareForSleep(true));
    // Nothing happens on the way to sleep.
    EXPECT_LT(p.waitFor(connectsAgain, asleep, 1000), 0);
    testsupport::Stopwatch woke;
    ASSERT_TRUE(logind.prepareForSleep(false));
    const int again = p.waitFor("WokeUp", "0", asleep, 5000);
    ASSERT_GE(again, 0) << "no new connection on waking up";
    EXPECT_GE(p.waitFor("Playing", "", again, 15000), 0);
    // Far sooner than the lost-signal check and its pauses would have done it.
    EXPECT_LT(woke.ms(), 10000);
    QStringList after;
    EXPECT_TRUE(spinUntil(
        [&] {
            after = icecastConnections(pid);
            return after.size() == 1 && after != before;
        },
        5000))
        << "before " << before.join(' ').toStdString() << ", after "
        << after.join(' ').toStdString();
    EXPECT_TRUE(spinUntil([] { return tone::monitorLevel(0.3) > 300.0; }, 10000))
        << "the station is not heard again";
    EXPECT_LT(p.waitFor("ErrorBox", "", asleep, 0), 0);
    p.stop();
}

// The fixture's Icecast stopped for a test and always started again at its end.
class IcecastAway {
public:
    IcecastAway() { fixture("icecast-stop"); }
    ~IcecastAway() {
        if (away_) back();
    }
    IcecastAway(const IcecastAway&) = delete;
    IcecastAway& operator=(const IcecastAway&) = delete;
    void back() {
        fixture("icecast-start");
        away_ = false;
    }

private:
    static void fixture(const char* command) {
        run("bash",
            {TEMBROLA_SOURCE_DIR "/tests/fixture/fixture.sh", command,
             qEnvironmentVariable("TEMBROLA_FIXTURE_DIR")},
            40000);
    }
    bool away_ = true;
};

// As in a real suspend the player is frozen while it sleeps, and the network is not yet back
// when it wakes: the station is tried again after short pauses, without the restart option
// and without an error box, and plays once its server answers.
TEST(SleepResume, AStationWhoseServerIsNotBackYetIsTriedAgainWithoutAnErrorBox) {
    REQUIRE_FIXTURE();
    Logind logind;
    ASSERT_TRUE(logind.up()) << "no stand-in logind";
    e2e::PlayerProcess p(playerFiles(true), {{"DBUS_SYSTEM_BUS_ADDRESS", logind.address()}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    const pid_t pid = static_cast<pid_t>(p.process.processId());

    const int asleep = p.size();
    ASSERT_TRUE(logind.prepareForSleep(true));
    QThread::msleep(300);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    {
        IcecastAway away;
        // The wake-up is the first thing the player reads when it runs again.
        ASSERT_TRUE(logind.prepareForSleep(false));
        QThread::msleep(300);
        ::kill(pid, SIGCONT);
        const int again = p.waitFor("WokeUp", "0", asleep, 5000);
        ASSERT_GE(again, 0) << "no new connection on waking up";
        EXPECT_GE(p.waitFor("Retry", "0", again, 15000), 0) << "the failure is not tried again";
        away.back();
    }
    const auto stationShown = [](const TraceLine& l) {
        return l.what == "stationText" && l.text == "Test mp3";
    };
    EXPECT_GE(p.waitFor(stationShown, asleep + 1, 20000), 0)
        << "not playing once the server is back";
    EXPECT_TRUE(spinUntil([] { return tone::monitorLevel(0.3) > 300.0; }, 10000))
        << "the station is not heard again";
    EXPECT_LT(p.waitFor("ErrorBox", "", asleep, 0), 0) << "an error box was shown";
    EXPECT_LT(p.waitFor("Released", "0", asleep, 0), 0) << "the station was stopped";
    p.stop();
}

TEST(SleepResume, APlayerWithNothingOnStaysQuietOnWakingUp) {
    REQUIRE_FIXTURE();
    Logind logind;
    ASSERT_TRUE(logind.up()) << "no stand-in logind";
    e2e::PlayerProcess p(playerFiles(false), {{"DBUS_SYSTEM_BUS_ADDRESS", logind.address()}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const int from = p.size();
    ASSERT_TRUE(logind.prepareForSleep(true));
    ASSERT_TRUE(logind.prepareForSleep(false));
    EXPECT_LT(p.waitFor(connectsAgain, from, 3000), 0) << "a station was started";
    EXPECT_TRUE(icecastConnections(p.process.processId()).isEmpty());
    p.stop();
}

}  // namespace
