// The real player while the network comes and goes: the fixture's Icecast stopped and
// started again, a server that stalls, hosts that cannot be reached, and a storm of clicks.
// Whatever happens, the player ends with one station or none, and leaves no thread, file
// descriptor, connection or sound stream behind.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "fixture.h"
#include "mini_http_server.h"
#include "player_process.h"
#include "settings_template.h"
#include "tone.h"
#include "tone_clip.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::run;
using e2e::stationFile;
using e2e::TraceLine;
using testsupport::spinUntil;

const QString kIdle = QStringLiteral("Тишина в эфире");

// Icecast and its sources, stopped for a test and always started again at its end.
class IcecastOutage {
public:
    ~IcecastOutage() {
        if (stopped_) start();
    }
    void stop() {
        fixture("icecast-stop");
        stopped_ = true;
    }
    void start() {
        fixture("icecast-start");
        stopped_ = false;
    }
    // Starts Icecast in the background; the caller polls for its return.
    void startInBackground() {
        starter_.start("bash",
                       {script(), "icecast-start", qEnvironmentVariable("TEMBROLA_FIXTURE_DIR")});
        stopped_ = false;
    }
    void waitForStart() { starter_.waitForFinished(30000); }
    static bool mp3Up() {
        return run("curl", {"-s", "-m", "1", "-o", "/dev/null", "-w", "%{http_code}",
                            mount("/mp3")}) == "200";
    }

private:
    static QString script() {
        return QStringLiteral(TEMBROLA_SOURCE_DIR "/tests/fixture/fixture.sh");
    }
    static void fixture(const char* command) {
        run("bash", {script(), command, qEnvironmentVariable("TEMBROLA_FIXTURE_DIR")}, 40000);
    }
    bool stopped_ = false;
    QProcess starter_;
};

// Processes running the player's copy (a restart replaces the first one).
QList<pid_t> playerPids(const e2e::PlayerProcess& p) {
    const QString exe = QFileInfo(p.dir.path() + "/tembrola").canonicalFilePath();
    QList<pid_t> pids;
    for (const QString& d : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = d.toInt(&ok);
        if (ok && QFileInfo("/proc/" + d + "/exe").symLinkTarget() == exe) pids << pid;
    }
    return pids;
}

int entries(const QString& dir) {
    return static_cast<int>(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}
int threadsOf(pid_t pid) {
    return entries(QStringLiteral("/proc/%1/task").arg(pid));
}
int descriptorsOf(pid_t pid) {
    return entries(QStringLiteral("/proc/%1/fd").arg(pid));
}
int soundStreams() {
    const QString out = run("pactl", {"list", "short", "sink-inputs"});
    return out.isEmpty() ? 0 : static_cast<int>(out.split('\n').size());
}
// TCP sockets of the process towards a port, in any state.
int connectionsTo(pid_t pid, int port) {
    const QString out = run("ss", {"-Htanp", "dport", "=", QStringLiteral(":%1").arg(port)});
    return static_cast<int>(out.count(QStringLiteral("pid=%1,").arg(pid)));
}
int icecastPort() {
    return qEnvironmentVariableIntValue("ICECAST_PORT");
}

std::map<QString, QByteArray> stationsWith(bool restartOnLoss, bool resume) {
    std::map<QString, QByteArray> files{
        {"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
        {"StationsBtn/1.ini", stationFile("AAC", "Local AAC", mount("/aac")).toUtf8()},
        {"StationsBtn/2.ini", stationFile("OGG", "Local OGG", mount("/ogg")).toUtf8()},
        {"StationsBtn/3.ini", stationFile("OPUS", "Local Opus", mount("/opus")).toUtf8()},
        {"Settings.ini",
         testsupport::settingsFile({{"Left", "100"},
                                    {"Top", "100"},
                                    {"SystemSounds", "0"},
                                    {"RestartLostSignal", restartOnLoss ? "1" : "0"}})}};
    if (resume) files["fixplay.tmp"] = "0\r\n";
    return files;
}

bool isErrorBox(const TraceLine& l) {
    return l.what == "ErrorBox";
}

// With the restart option the station comes back by itself soon after its server does.
TEST(NetworkOutage, ServerBackWithinSecondsPlaysTheStationAgainWhenTicked) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(stationsWith(true, true));
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);

    IcecastOutage outage;
    const int lost = p.size();
    outage.stop();
    testsupport::Stopwatch down;
    QThread::msleep(static_cast<unsigned long>(std::max(0LL, 5000 - down.ms())));
    outage.startInBackground();
    ASSERT_TRUE(spinUntil(IcecastOutage::mp3Up, 30000, 100));
    testsupport::Stopwatch back;
    const auto stationShown = [](const TraceLine& l) {
        return l.what == "stationText" && l.text == "Test mp3";
    };
    // Nothing claimed the station back while its server was away.
    const int upAt = p.size();
    for (const TraceLine& l : p.trace().mid(lost, upAt - lost))
        EXPECT_FALSE(stationShown(l)) << "the station showed while its server was down";
    const int playing = p.waitFor(stationShown, lost, 10000);
    EXPECT_GE(playing, 0) << "not playing again within 10 s of the server's return";
    EXPECT_LT(back.ms(), 10000);
    // And it is heard again: the station's own tone on the sink.
    EXPECT_TRUE(spinUntil([] { return tone::monitorLevel(0.3) > 300.0; }, 10000))
        << "the station is shown but not heard";
    const auto rec = tone::recordMonitor(1.5);
    EXPECT_TRUE(tone::recordedFully(rec, 1.5));
    EXPECT_NEAR(tone::dominantFrequency(rec), 440.0, 10.0);
    EXPECT_LT(p.waitFor(isErrorBox, lost, 0), 0) << "an error box was shown";
    EXPECT_EQ(playerPids(p).size(), 1) << "more than one copy runs";
    outage.waitForStart();
    p.stop();  // the restarted copy as well
}

// Without it the station ends: the idle display, its button up, nothing left open.
TEST(NetworkOutage, ServerGoneStopsTheStationCleanlyWhenUnticked) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(stationsWith(false, false));
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const pid_t pid = static_cast<pid_t>(p.process.processId());
    const int threads = threadsOf(pid), descriptors = descriptorsOf(pid);
    p.clickStation(0);
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);

    IcecastOutage outage;
    const int lost = p.size();
    outage.stop();
    EXPECT_GE(p.waitFor("stationText", kIdle, lost, 15000), 0) << "the lost signal went unnoticed";
    EXPECT_GE(p.waitFor("Released", "0", lost, 2000), 0);
    outage.start();
    // The output is let go a few seconds later: back to the threads and files of the start.
    EXPECT_TRUE(spinUntil(
        [&] { return threadsOf(pid) <= threads && descriptorsOf(pid) <= descriptors; }, 10000, 200))
        << "threads " << threadsOf(pid) << " (were " << threads << "), descriptors "
        << descriptorsOf(pid) << " (were " << descriptors << ")";
    EXPECT_EQ(connectionsTo(pid, icecastPort()), 0);
    EXPECT_EQ(soundStreams(), 0);
    EXPECT_LT(p.waitFor(isErrorBox, lost, 0), 0) << "an error box was shown";
    EXPECT_EQ(p.process.state(), QProcess::Running);
}

// A server that stops sending but keeps the connection: the stream ends within the network
// timeout (5 s) and the station stops as above.
TEST(NetworkOutage, AStalledStreamEndsWithinTheTimeout) {
    REQUIRE_FIXTURE();
    const std::string audio = tone::encodedClip(440, 6.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(audio.empty());
    testsupport::MiniHttpServer server;
    server.route("/stall",
                 testsupport::Script()
                     .send("ICY 200 OK\r\nicy-name: Stall\r\ncontent-type: audio/mpeg\r\n\r\n")
                     .send(audio)
                     .hold(14000));
    auto files = stationsWith(false, true);
    files["StationsBtn/0.ini"] =
        stationFile("Stall", "Stalling", QString::fromStdString(server.url("/stall"))).toUtf8();
    e2e::PlayerProcess p(files);
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const int playing = p.waitFor("Playing", "", 0, 20000);
    ASSERT_GE(playing, 0);
    testsupport::Stopwatch since;
    // The clip's last bytes came at once; then nothing for longer than the timeout: the
    // station ends once the clip it holds has played (6 s), and before the clip, the timeout
    // and a margin have passed.
    EXPECT_GE(p.waitFor("stationText", kIdle, playing, 20000), 0)
        << "the stalled stream never ended";
    EXPECT_GE(since.ms(), 5000) << "ended before the clip had played";
    EXPECT_LT(since.ms(), 6000 + 5000 + 3000);
    EXPECT_LT(p.waitFor(isErrorBox, playing, 0), 0);
}

// Hosts that cannot be reached give the connection error within the timeout, and the
// window answers meanwhile (a click on another button is refused at once).
TEST(NetworkOutage, UnreachableHostsGiveTheConnectionErrorAndTheWindowAnswers) {
    REQUIRE_FIXTURE();
    // Listens but never accepts: the kernel completes the handshake, no byte ever comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    const int silentPort = ntohs(a.sin_port);

    struct Case {
        const char* what;
        QString url;
        long long earliestMs;  // a host that never answers is given the whole timeout
    };
    const Case cases[] = {
        {"an unresolvable name", "http://no-such-station.invalid/stream", 0},
        {"a refused port", "http://127.0.0.1:1/stream", 0},
        {"a host that never answers", QStringLiteral("http://127.0.0.1:%1/stream").arg(silentPort),
         4500},
    };
    std::map<QString, QByteArray> files = stationsWith(false, false);
    for (int i = 0; i < 3; ++i)
        files["StationsBtn/" + QString::number(5 + i) + ".ini"] =
            stationFile("Bad", cases[i].what, cases[i].url).toUtf8();
    e2e::PlayerProcess p(files);
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        const int from = p.size();
        testsupport::Stopwatch took;
        p.clickStation(5 + i);
        ASSERT_GE(p.waitFor("Station", QString::number(5 + i), from, 3000), 0);
        testsupport::Stopwatch connecting;
        p.clickStation(0);
        const int box = p.waitFor(isErrorBox, from, 15000);
        ASSERT_GE(box, 0);
        const long long boxAfter = took.ms(), connectingMs = connecting.ms();
        const int refused = p.waitFor("Refused", "0", from, 0);
        EXPECT_LT(boxAfter, 2 * 5000 + 2000) << "later than the network timeout";
        EXPECT_GE(boxAfter, cases[i].earliestMs) << "the host was given up before the timeout";
        // A failure that takes its time leaves the window answering meanwhile.
        if (connectingMs > 2000 && (refused < 0 || refused > box))
            ADD_FAILURE() << "the window did not answer while connecting";
        QString boxWindow;
        spinUntil(
            [&] {
                boxWindow =
                    e2e::xdotool({"search", "--onlyvisible", "--name", "Ошибка подключения"})
                        .section('\n', 0, 0);
                return !boxWindow.isEmpty();
            },
            5000, 100);
        ASSERT_FALSE(boxWindow.isEmpty());
        e2e::xdotool({"windowfocus", "--sync", boxWindow, "key", "--clearmodifiers", "Return"});
        ASSERT_GE(p.waitFor("Released", QString::number(5 + i), box, 5000), 0);
    }
    ::close(silent);
}

// Thirty quick clicks across the buttons, some while a station connects, then thirty stops
// and starts: one station plays or none, and nothing piles up.
TEST(NetworkOutage, ClickStormsLeaveOneStationOrNoneAndNothingBehind) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(stationsWith(false, false));
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const pid_t pid = static_cast<pid_t>(p.process.processId());
    // One station played and stopped first: what stays for the run is there from now on.
    p.clickStation(0);
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    p.clickStation(0);
    ASSERT_GE(p.waitFor("Output", "closed", 0, 10000), 0);
    const int threads = threadsOf(pid), descriptors = descriptorsOf(pid);

    for (int i = 0; i < 30; ++i) {
        p.clickStation(i % 4);
        QThread::msleep(i % 3 == 0 ? 40 : 250);
    }
    for (int i = 0; i < 30; ++i) {
        p.clickStation(0);
        QThread::msleep(i % 2 == 0 ? 60 : 600);
    }
    // Whatever the last click did, at most one station plays once the clicks are answered.
    testsupport::Stopwatch watching;
    while (watching.ms() < 4000) {
        EXPECT_LE(soundStreams(), 1);
        QThread::msleep(250);
    }
    EXPECT_EQ(p.process.state(), QProcess::Running);
    // Stopped, and the output let go: the threads and files of before the storm.
    if (soundStreams() == 1) p.clickStation(0);
    EXPECT_TRUE(spinUntil(
        [&] {
            return soundStreams() == 0 && threadsOf(pid) <= threads &&
                   descriptorsOf(pid) <= descriptors;
        },
        15000, 200))
        << "threads " << threadsOf(pid) << " (were " << threads << "), descriptors "
        << descriptorsOf(pid) << " (were " << descriptors << "), sound streams " << soundStreams();
    EXPECT_EQ(connectionsTo(pid, icecastPort()), 0);
}

}  // namespace
