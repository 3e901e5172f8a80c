// Streams and the update check through the fixture's real HTTP proxies (tinyproxy): one
// open to all, one that asks for a login. The command-line player and the player itself
// play through both with the right login; a wrong password fails the connection.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "app/application.h"
#include "mini_http_server.h"
#include "platform/proxy_password.h"
#include "player_process.h"
#include "settings_template.h"
#include "test_files.h"
#include "test_paths.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::stationFile;
using e2e::TraceLine;

QString env(const char* name) {
    const char* v = std::getenv(name);
    return v ? QString::fromUtf8(v) : QString();
}

struct Proxies {
    QString open = env("TINYPROXY_PORT"), auth = env("TINYPROXY_AUTH_PORT");
    QString login = env("TINYPROXY_LOGIN"), password = env("TINYPROXY_PASSWORD");
    bool up() const {
        return !open.isEmpty() && !auth.isEmpty() && !login.isEmpty() && !password.isEmpty();
    }
};

#define REQUIRE_PROXIES(p) \
    REQUIRE_FIXTURE();     \
    const Proxies p;       \
    ASSERT_TRUE(p.up()) << "the fixture's proxies are missing (tests/fixture/fixture.sh)"

QByteArray openProxyLog() {
    return testsupport::readFile(env("TEMBROLA_FIXTURE_DIR") +
                                 QStringLiteral("/tinyproxy-open/tinyproxy.log"));
}

double dominantNow(double seconds = 1.5) {
    const auto rec = tone::recordMonitor(seconds);
    EXPECT_TRUE(tone::recordedFully(rec, seconds));
    return tone::dominantFrequency(rec);
}

// The PasswordProxy line as the player on this computer writes it.
QByteArray storedPassword(const QString& password, const QString& login) {
    const QByteArray inMemory =
        proxypassword::xorWithLoginLength(password.toLatin1(), static_cast<int>(login.size()));
    return proxypassword::escapeStoredPassword(
        proxypassword::scrambleText(inMemory, proxypassword::computerKey()));
}

QByteArray settingsWithProxy(const QString& port, const QString& login, const QString& password) {
    QByteArray file = testsupport::settingsFile({{"AdressProxy", "127.0.0.1"},
                                                 {"PortProxy", port},
                                                 {"LoginProxy", login},
                                                 {"UseProxy", "1"},
                                                 {"PasswordProxy", "@PASSWORD@"}});
    return file.replace("@PASSWORD@", storedPassword(password, login));
}

}  // namespace

TEST(Proxy, TheCommandLinePlayerGoesThroughBothProxiesAndStopsAtARefusedLogin) {
    REQUIRE_PROXIES(p);
    const QString url = mount("/mp3");
    struct Case {
        QString what, proxy;
        bool plays;
    };
    const std::vector<Case> cases = {
        {"open proxy", "127.0.0.1:" + p.open, true},
        {"the right login", p.login + ":" + p.password + "@127.0.0.1:" + p.auth, true},
        {"a wrong password", p.login + ":wrong@127.0.0.1:" + p.auth, false},
        {"no login", "127.0.0.1:" + p.auth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QProcess play;
        play.start(QString::fromStdString(testpaths::playBinary()), {"--proxy", c.proxy, url});
        ASSERT_TRUE(play.waitForStarted(5000));
        QByteArray out;
        const bool playing = testsupport::spinUntil(
            [&] {
                play.waitForReadyRead(50);
                out += play.readAllStandardOutput();
                return out.contains("playing\n") || play.state() == QProcess::NotRunning;
            },
            15000);
        EXPECT_TRUE(playing) << out.toStdString();
        // Status 0 after SIGTERM while playing, 2 when the station could not be opened.
        if (c.plays) {
            EXPECT_TRUE(out.contains("playing\n")) << out.toStdString();
            EXPECT_NEAR(dominantNow(), 440.0, 15.0);
            play.terminate();
        } else {
            EXPECT_FALSE(out.contains("playing\n"));
        }
        if (play.state() != QProcess::NotRunning && !play.waitForFinished(15000)) {
            ADD_FAILURE() << "tembrola-play did not end";
            play.kill();
            play.waitForFinished(3000);
            continue;
        }
        out += play.readAllStandardOutput();
        EXPECT_EQ(play.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(play.exitCode(), c.plays ? 0 : 2)
            << out.toStdString() << play.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(openProxyLog().contains("GET " + url.toUtf8())) << "the open proxy saw no stream";
}

TEST(Proxy, ThePlayerPlaysThroughTheAuthenticatingProxyOfItsSettings) {
    REQUIRE_PROXIES(p);
    const QString station = stationFile("Tone", "Local MP3", mount("/mp3"));
    {
        e2e::PlayerProcess player({{"Settings.ini", settingsWithProxy(p.auth, p.login, p.password)},
                                   {"StationsBtn/0.ini", station.toUtf8()}});
        ASSERT_FALSE(player.window.isEmpty()) << "no main window";
        player.clickStation(0);
        const int started = player.waitFor("Station", "0");
        ASSERT_GE(started, 0);
        EXPECT_GE(player.waitFor("Playing", "", started, 15000), 0);
        EXPECT_NEAR(dominantNow(), 440.0, 15.0);
        EXPECT_LT(
            player.waitFor([](const TraceLine& l) { return l.what == "ErrorBox"; }, started, 0), 0);
    }
    // The same with a wrong password: the connection error, nothing plays.
    e2e::PlayerProcess player({{"Settings.ini", settingsWithProxy(p.auth, p.login, "wrong")},
                               {"StationsBtn/0.ini", station.toUtf8()}});
    ASSERT_FALSE(player.window.isEmpty()) << "no main window";
    player.clickStation(0);
    const int started = player.waitFor("Station", "0");
    ASSERT_GE(started, 0);
    const int box =
        player.waitFor([](const TraceLine& l) { return l.what == "ErrorBox"; }, started, 15000);
    ASSERT_GE(box, 0);
    EXPECT_EQ(player.trace()[box].text,
              "Возможные причины:|- Радиостанция не в эфире|- Радиостанция сменила адрес|- "
              "Отсутствует подключение к Интернету");
    EXPECT_LT(player.waitFor("Playing", "", started, 0), 0);
}

TEST(Proxy, TheUpdateCheckFetchesTheVersionFileThroughTheAuthenticatingProxy) {
    REQUIRE_PROXIES(p);
    testsupport::MiniHttpServer server;
    server.route(
        "/wavedeck/ver.txt",
        testsupport::Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, "999.0.0.0"));
    QTemporaryDir dir;
    struct Case {
        QString password;
        bool offered;
    };
    for (const Case& c : {Case{p.password, true}, Case{"wrong", false}}) {
        SCOPED_TRACE(c.password.toStdString());
        Application app(Application::Creation::FormOnly);
        app.settingsContext.exeFolder = dir.path();
        app.settingsContext.documentsFolder = dir.path() + "/Documents";
        app.start();  // no check at start: the update server is set after it
        app.updateServer = QString::fromStdString(server.url(""));
        app.Settings.AdressProxy = "127.0.0.1";
        app.Settings.PortProxy = p.auth;
        app.Settings.LoginProxy = p.login;
        app.Settings.PasswordProxy = proxypassword::xorWithLoginLength(
            c.password.toLatin1(), static_cast<int>(p.login.size()));
        app.Settings.UseProxy = 1;
        const size_t before = server.requests().size();
        app.checkForUpdate();
        QAction* download = app.window().actions().downloadUpdateAction;
        if (c.offered) {
            EXPECT_TRUE(testsupport::spinUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return app.serverVersion() == "999.0.0.0";
                },
                15000));
            EXPECT_EQ(app.window().windowTitle(),
                      app.ProductName + " " + app.ProgramVersion + "/ new 999.0.0.0");
            EXPECT_TRUE(download->isEnabled());
            EXPECT_EQ(server.requests().size(), before + 1);  // through the proxy, once
        } else {
            // The proxy refuses twice; its page is no version, and the server saw nothing.
            EXPECT_TRUE(testsupport::spinUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return !app.serverVersion().isEmpty();
                },
                15000));
            EXPECT_EQ(app.window().windowTitle(), app.ProductName + " " + app.ProgramVersion);
            EXPECT_FALSE(download->isEnabled());
            EXPECT_EQ(server.requests().size(), before);
        }
    }
}
