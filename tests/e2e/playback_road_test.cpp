// The station road with the real player under the test fixture: station buttons pointed at
// the local Icecast mounts through per-button files, clicked with xdotool; what the player
// shows is read from its display trace (TEMBROLA_DISPLAY_TRACE), what it plays from the
// monitor of the fixture's null sink.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <functional>

#include "mini_http_server.h"
#include "test_paths.h"
#include "tone.h"

namespace {

QString run(const QString& program, const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

// One line of the display trace: what changed and its text ("|" for line breaks).
struct TraceLine {
    QString what, text;
};

class Player {
public:
    explicit Player(const std::map<int, QString>& buttons, const QByteArray& fixPlay = {}) {
        dir_ = dir.path();
        // A portable copy: its data folder is the folder it runs from.
        QFile::copy(QString::fromStdString(testpaths::playerBinary()), dir_ + "/tembrola");
        QFile::setPermissions(dir_ + "/tembrola",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(dir_).mkpath("StationsBtn");
        QDir(dir_).mkpath("run");
        QFile::setPermissions(dir_ + "/run",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const auto& [index, content] : buttons) {
            QFile f(dir_ + "/StationsBtn/" + QString::number(index) + ".ini");
            if (f.open(QIODevice::WriteOnly)) f.write(content.toUtf8());
        }
        if (!fixPlay.isEmpty()) {
            QFile marker(dir_ + "/fixplay.tmp");
            if (marker.open(QIODevice::WriteOnly)) marker.write(fixPlay);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEMBROLA_DISPLAY_TRACE", dir_ + "/trace.txt");
        env.insert("XDG_RUNTIME_DIR", dir_ + "/run");  // its own single-instance lock
        env.insert("LC_ALL", "C.UTF-8");               // a decimal point in the status line
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir_);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(dir_ + "/tembrola", {});
        process.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && window.isEmpty()) {
            window = xdotool({"search", "--onlyvisible", "--name", "^Tembrola [0-9]"})
                         .section('\n', 0, 0);
            if (window.isEmpty()) QThread::msleep(200);
        }
        // The window shows first at its design place outside the screen, then moves to its
        // place: wait until it is on the screen and has settled.
        while (!window.isEmpty() && t.elapsed() < 15000) {
            const QString geo = xdotool({"getwindowgeometry", window});
            const QString pos = geo.section("Position: ", 1).section(' ', 0, 0);
            if (pos.section(',', 0, 0).toInt() >= 0 && pos.section(',', 1, 1).toInt() >= 0 &&
                !pos.isEmpty())
                break;
            QThread::msleep(100);
        }
        QThread::msleep(500);
    }
    ~Player() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
    }

    QList<TraceLine> trace() const {
        QList<TraceLine> lines;
        QFile f(dir_ + "/trace.txt");
        if (!f.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty()) {
                const QString s = QString::fromUtf8(l);
                lines.append({s.section('\t', 0, 0), s.section('\t', 1)});
            }
        return lines;
    }
    // Waits until a trace line after position `from` satisfies pred; its index or -1.
    int waitFor(const std::function<bool(const TraceLine&)>& pred, int from = 0,
                int timeoutMs = 10000) {
        QElapsedTimer t;
        t.start();
        do {
            const auto lines = trace();
            for (int i = from; i < lines.size(); ++i)
                if (pred(lines[i])) return i;
            QThread::msleep(50);
        } while (t.elapsed() < timeoutMs);
        return -1;
    }
    int waitFor(const QString& what, const QString& text, int from = 0, int timeoutMs = 10000) {
        return waitFor([&](const TraceLine& l) { return l.what == what && l.text == text; }, from,
                       timeoutMs);
    }
    int size() const { return static_cast<int>(trace().size()); }

    // Window-relative click; the controls' places are those of the main window's layout.
    void click(int x, int y) {
        xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
                 "1"});
    }
    void clickStation(int i) { click(7 + 6 + 51 * (i % 5) + 25, 2 + 15 + 21 * (i / 5) + 10); }
    void clickRadioVolumeNumber() { click(270, 230); }  // Label1: volume climbs to 100

    QTemporaryDir dir;
    QProcess process;
    QString window;

private:
    QString dir_;
};

QString stationFile(const QString& caption, const QString& name, const QString& url) {
    return caption + "\r\n" + name + "\r\n" + url + "\r\n";
}

QString mount(const char* path) {
    return "http://127.0.0.1:" + qEnvironmentVariable("ICECAST_PORT") + path;
}

bool fixtureUp() {
    return !qEnvironmentVariable("ICECAST_PORT").isEmpty() &&
           !qEnvironmentVariable("DISPLAY").isEmpty();
}

double dominantNow(double seconds = 1.5) {
    return tone::dominantFrequency(tone::recordMonitor(seconds));
}
double levelNow(double seconds = 0.6) {
    return tone::rms(tone::recordMonitor(seconds));
}

void setTitle(const QString& song) {
    run("curl",
        {"-s", "-m", "5", "-u",
         qEnvironmentVariable("ICECAST_ADMIN_USER") + ":" +
             qEnvironmentVariable("ICECAST_ADMIN_PASSWORD"),
         "http://127.0.0.1:" + qEnvironmentVariable("ICECAST_PORT") +
             "/admin/metadata?mount=/mp3&mode=updinfo&song=" + QUrl::toPercentEncoding(song)});
}

TEST(PlaybackRoad, ClickPlaysTheStationShowsItsNameAndTitlesMutesAndStops) {
    if (!fixtureUp()) GTEST_SKIP() << "needs the end-to-end fixture";
    Player p({{0, stationFile("Tone", "Local MP3", mount("/mp3"))},
              {3, stationFile("Ogg", "Local Ogg", mount("/ogg"))}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";

    // Tuning, buffering, the station's own name, then the name the server announces.
    p.clickStation(0);
    const int started = p.waitFor("Station", "0");
    ASSERT_GE(started, 0);
    const int tuning =
        p.waitFor("Label4", "Настраиваемся на волну радиостанции |Local MP3", started);
    ASSERT_GE(tuning, 0);
    const int buffering = p.waitFor(
        [](const TraceLine& l) {
            return l.what == "Label4" && l.text.startsWith("Буферизация ... ");
        },
        tuning);
    ASSERT_GE(buffering, 0);
    const int named = p.waitFor("Label4", "Local MP3", buffering);
    ASSERT_GE(named, 0);
    const int announced = p.waitFor("Label4", "Test mp3", named);
    ASSERT_GE(announced, 0);
    EXPECT_GE(p.waitFor("Memo1", "Test mp3", announced), 0);
    const int playing = p.waitFor("Playing", "", announced);
    ASSERT_GE(playing, 0);
    // The status line of a 128 kbit/s MP3 stream at 44.1 kHz (C locale: a decimal point).
    EXPECT_GE(p.waitFor("Status", "mp3/ stereo |  128kbps/ 44.1kHz  | UTF-8/UTF-8", started, 5000),
              0);

    // Every title change is shown.
    setTitle("Artist One - Song; Part 1");
    EXPECT_GE(p.waitFor("Label3", "Artist One - Song; Part 1", announced, 15000), 0);
    const int memo = p.waitFor("Memo1", "Artist One - Song; Part 1|Local MP3", announced, 5000);
    EXPECT_GE(memo, 0);

    // The right tone, once the radio volume is up.
    p.clickRadioVolumeNumber();
    QThread::msleep(1500);
    EXPECT_NEAR(dominantNow(), 440.0, 5.0);

    // Alt+M mutes anywhere and un-mutes again.
    xdotool({"key", "alt+m"});
    ASSERT_GE(p.waitFor("HotKey", "Alt+M"), 0);
    QThread::msleep(300);
    EXPECT_LT(levelNow(), 30.0);
    xdotool({"key", "alt+m"});
    QThread::msleep(1500);  // the slider climbs back 4 % every 25 ms
    EXPECT_GT(levelNow(), 300.0);

    // A second click stops the radio; the output closes 3 s later.
    const int before = p.size();
    p.clickStation(0);
    const int stop = p.waitFor("Stop", "0", before);
    ASSERT_GE(stop, 0);
    EXPECT_GE(p.waitFor("Label4", "Тишина в эфире", stop, 2000), 0);
    QElapsedTimer t;
    t.start();
    const int closed = p.waitFor("Output", "closed", stop, 6000);
    ASSERT_GE(closed, 0);
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_LT(levelNow(), 30.0);
    // Without the output there is no global mute key.
    const int closedAt = p.size();
    xdotool({"key", "alt+m"});
    EXPECT_LT(p.waitFor("HotKey", "Alt+M", closedAt, 700), 0);

    // Another station plays its own tone (the output opens again).
    const int again = p.size();
    p.clickStation(3);
    ASSERT_GE(p.waitFor("Output", "open", again), 0);
    ASSERT_GE(p.waitFor("Playing", "", again, 15000), 0);
    QThread::msleep(1500);
    EXPECT_NEAR(dominantNow(), 660.0, 6.0);
}

TEST(PlaybackRoad, DeadAndSilentStationsShowTheirErrorBoxesAndReleaseTheButton) {
    if (!fixtureUp()) GTEST_SKIP() << "needs the end-to-end fixture";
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
    const int tuning = p.waitFor("Label4", "Настраиваемся на волну радиостанции |Dead station");
    ASSERT_GE(tuning, 0);
    const int box = p.waitFor([](const TraceLine& l) { return l.what == "ErrorBox"; }, tuning);
    ASSERT_GE(box, 0);
    EXPECT_EQ(p.trace()[box].text,
              "Возможные причины:|- Радиостанция не в эфире|- Радиостанция сменила адрес|- "
              "Отсутствует подключение к Интернету");
    const int idle = p.waitFor("Label4", "Тишина в эфире", tuning, 0);
    EXPECT_TRUE(idle > tuning && idle < box);
    EXPECT_LT(p.waitFor(
                  [](const TraceLine& l) {
                      return l.what.startsWith("Label4") && l.text.startsWith("Буфер");
                  },
                  tuning, 0),
              0)
        << "no buffering after a failed open";
    ASSERT_TRUE(closeErrorBox());
    EXPECT_GE(p.waitFor("Released", "1", box), 0);

    // A server that never answers: a click meanwhile is refused; then the timeout box.
    const int slowStart = p.size();
    p.clickStation(2);
    ASSERT_GE(p.waitFor("Label4", "Настраиваемся на волну радиостанции |Slow station", slowStart),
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
    if (!fixtureUp()) GTEST_SKIP() << "needs the end-to-end fixture";
    Player p({{6, stationFile("Tone", "Local MP3", mount("/mp3"))}}, "6\r\n");
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    EXPECT_GE(p.waitFor("Label4", "Настраиваемся на волну радиостанции |Local MP3"), 0);
    EXPECT_GE(p.waitFor("Playing", ""), 0);
    EXPECT_FALSE(QFile::exists(p.dir.path() + "/fixplay.tmp"));
}

TEST(PlaybackRoad, ARestartMarkerWithoutAButtonStartsNothing) {
    if (!fixtureUp()) GTEST_SKIP() << "needs the end-to-end fixture";
    Player p({{0, stationFile("Tone", "Local MP3", mount("/mp3"))}}, "25\r\n");
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    EXPECT_LT(p.waitFor("Output", "open", 0, 1500), 0);
    EXPECT_FALSE(QFile::exists(p.dir.path() + "/fixplay.tmp"));
}

}  // namespace
