// Streams and the update check through the fixture's real HTTP proxies (tinyproxy): one
// open to all, one that asks for a login. The command-line player and the player itself
// play through both with the right login; a wrong password fails the connection.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "app/application.h"
#include "mini_http_server.h"
#include "platform/proxy_password.h"
#include "platform/update_check.h"
#include "player_process.h"
#include "settings_template.h"
#include "test_files.h"
#include "test_paths.h"
#include "tls_server.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::stationFile;
using e2e::TraceLine;

// Returns a null QString when the variable is unset, so the emptiness checks in Proxies::up()
// treat an unset variable and an empty one alike.
QString env(const char* name) {
    const char* v = std::getenv(name);
    return v ? QString::fromUtf8(v) : QString();
}

// The two proxy ports and the login are read from the fixture's environment when the struct is
// built. up() is true only when all four values are non-empty.
struct Proxies {
    QString open = env("TINYPROXY_PORT"), auth = env("TINYPROXY_AUTH_PORT");
    QString login = env("TINYPROXY_LOGIN"), password = env("TINYPROXY_PASSWORD");
    bool up() const {
        return !open.isEmpty() && !auth.isEmpty() && !login.isEmpty() && !password.isEmpty();
    }
};

// Needs the fixture first, then declares a const Proxies under the given name and asserts it is
// up. Because ASSERT_TRUE returns from the enclosing function, this must sit at the top level of a
// TEST body. The trailing << message belongs to that assertion, and the use site supplies the
// semicolon.
#define REQUIRE_PROXIES(p) \
    REQUIRE_FIXTURE();     \
    const Proxies p;       \
    ASSERT_TRUE(p.up()) << "the fixture's proxies are missing (tests/fixture/fixture.sh)"

// The open proxy's log keeps growing across cases. Finding the stream's GET in it shows at least
// one request went through that proxy, but it gives no count.
QByteArray openProxyLog() {
    return testsupport::readFile(env("TEMBROLA_FIXTURE_DIR") +
                                 QStringLiteral("/tinyproxy-open/tinyproxy.log"));
}

// A short recording only adds a non-fatal failure, so the frequency is still returned. Callers
// expect the fixture's tone at 440 Hz, within 15 Hz.
double dominantNow(double seconds = 1.5) {
    const auto rec = tone::recordMonitor(seconds);
    EXPECT_TRUE(tone::recordedFully(rec, seconds));
    return tone::dominantFrequency(rec);
}

// The PasswordProxy line as the player on this computer writes it.
QByteArray storedPassword(const QString& password, const QString& login) {
    // The first step is the in-memory form: the password combined with the login's length. The
    // update-check test below puts exactly this form straight into app.settings.
    const QByteArray inMemory =
        proxypassword::xorWithLoginLength(password.toLatin1(), static_cast<int>(login.size()));
    // Only after that is it scrambled with computerKey() and escaped for the file. The result
    // depends on both the login's length and this computer's key.
    return proxypassword::escapeStoredPassword(
        proxypassword::scrambleText(inMemory, proxypassword::computerKey()));
}

// The password goes in as a placeholder and is swapped after the file is built. That way the bytes
// from storedPassword land in the file exactly as produced.
QByteArray settingsWithProxy(const QString& port, const QString& login, const QString& password) {
    QByteArray file = testsupport::settingsFile({{"AdressProxy", "127.0.0.1"},
                                                 {"PortProxy", port},
                                                 {"LoginProxy", login},
                                                 {"UseProxy", "1"},
                                                 {"PasswordProxy", "@PASSWORD@"}});
    // QByteArray::replace edits file in place, replaces every occurrence, and returns the edited
    // array.
    return file.replace("@PASSWORD@", storedPassword(password, login));
}

}  // namespace

// The login's password comes from the environment (or the terminal, below): it never shows
// in the process list. A password in the argument still works, with a warning, and is
// blotted out of the arguments at once. Runs without a terminal (a session of its own).
TEST(Proxy, TheCommandLinePlayerGoesThroughBothProxiesAndStopsAtARefusedLogin) {
    REQUIRE_PROXIES(p);
    // A plain HTTP proxy request carries the absolute URL in its request line. The final check on
    // the open proxy's log relies on that.
    const QString url = mount("/mp3");
    const QString warning = "tembrola-play: warning: a password in --proxy";
    const QString noPassword = "tembrola-play: no password for the proxy login";
    struct Case {
        // {} yields a null QString, which means "remove the variable". An empty string would
        // instead set it to empty.
        QString what, proxy, envPassword;  // envPassword: null for none
        // In the table, 2 marks a refused or failed proxy connection and 1 marks a missing
        // password, as the cases below use them.
        int exitCode;                      // 0: plays
        QString stderrHas;
    };
    // login@host:port carries no password, so the player must take it from TEMBROLA_PROXY_PASSWORD
    // or ask for it.
    const QString loginAt = p.login + "@127.0.0.1:" + p.auth;
    const std::vector<Case> cases = {
        {"open proxy", "127.0.0.1:" + p.open, {}, 0, {}},
        {"login, password in the environment", loginAt, p.password, 0, {}},
        {"login:password in the argument",
         p.login + ":" + p.password + "@127.0.0.1:" + p.auth,
         {},
         0,
         warning},
        {"login, wrong password in the environment", loginAt, "wrong", 2, {}},
        {"login:wrong password in the argument",
         p.login + ":wrong@127.0.0.1:" + p.auth,
         {},
         2,
         warning},
        {"no login", "127.0.0.1:" + p.auth, {}, 2, {}},
        {"login, no password and no terminal", loginAt, {}, 1, noPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QProcess play;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable is removed first, so a value in the test runner's own environment cannot
        // reach the cases meant to have none.
        env.remove("TEMBROLA_PROXY_PASSWORD");
        if (!c.envPassword.isNull()) env.insert("TEMBROLA_PROXY_PASSWORD", c.envPassword);
        play.setProcessEnvironment(env);
        // setsid() in the child starts a new session with no controlling terminal. The last case
        // depends on this to end with status 1 and the no-password message instead of a prompt.
        play.setChildProcessModifier([] { ::setsid(); });  // no controlling terminal
        play.start(QString::fromStdString(testpaths::playBinary()), {"--proxy", c.proxy, url});
        ASSERT_TRUE(play.waitForStarted(5000));
        QByteArray out;
        // Reads stdout in 50 ms slices until "playing\n" appears or the process ends. playing is
        // false only on the 15 s timeout, so it shows the player did not hang, not that it played.
        const bool playing = testsupport::spinUntil(
            [&] {
                play.waitForReadyRead(50);
                out += play.readAllStandardOutput();
                return out.contains("playing\n") || play.state() == QProcess::NotRunning;
            },
            15000);
        EXPECT_TRUE(playing) << out.toStdString();
        // Status 0 after SIGTERM while playing, the case's status when it could not play.
        if (c.exitCode == 0) {
            EXPECT_TRUE(out.contains("playing\n")) << out.toStdString();
            // What every user of the computer sees of the running program.
            const QByteArray cmdline =
                testsupport::readFile(QStringLiteral("/proc/%1/cmdline").arg(play.processId()));
            EXPECT_TRUE(cmdline.contains(url.toUtf8())) << cmdline.toStdString();
            EXPECT_FALSE(cmdline.contains(p.password.toUtf8())) << cmdline.toStdString();
            EXPECT_NEAR(dominantNow(), 440.0, 15.0);
            // terminate() sends SIGTERM. The expected status for these cases is then 0.
            play.terminate();
        } else {
            EXPECT_FALSE(out.contains("playing\n"));
        }
        // If the player outlives 15 s, it is killed and the rest of the checks for this case are
        // skipped, since its exit status would mean nothing.
        if (play.state() != QProcess::NotRunning && !play.waitForFinished(15000)) {
            ADD_FAILURE() << "tembrola-play did not end";
            play.kill();
            play.waitForFinished(3000);
            continue;
        }
        out += play.readAllStandardOutput();
        const QString err = QString::fromUtf8(play.readAllStandardError());
        EXPECT_EQ(play.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(play.exitCode(), c.exitCode) << out.toStdString() << err.toStdString();
        // An empty stderrHas requires stderr to be empty. The environment-password cases must
        // therefore print no warning at all.
        if (c.stderrHas.isEmpty())
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        else
            EXPECT_TRUE(err.contains(c.stderrHas)) << err.toStdString();
    }
    EXPECT_TRUE(openProxyLog().contains("GET " + url.toUtf8())) << "the open proxy saw no stream";
}

// On a terminal the password is asked for, and what is typed is not echoed.
TEST(Proxy, TheCommandLinePlayerAsksForThePasswordOnTheTerminal) {
    REQUIRE_PROXIES(p);
    const std::string play = testpaths::playBinary();
    const std::string proxy = (p.login + "@127.0.0.1:" + p.auth).toStdString();
    const std::string url = mount("/mp3").toStdString();
    // envp points into envText's strings. It is built only after envText stops growing, and both
    // live until the test ends, so execve sees valid pointers.
    std::vector<std::string> envText;
    for (const QString& kv : QProcessEnvironment::systemEnvironment().toStringList())
        if (!kv.startsWith("TEMBROLA_PROXY_PASSWORD=")) envText.push_back(kv.toStdString());
    std::vector<char*> envp;
    for (std::string& kv : envText) envp.push_back(kv.data());
    envp.push_back(nullptr);
    const char* argv[] = {play.c_str(), "--proxy", proxy.c_str(), url.c_str(), nullptr};
    int tty = -1;
    // forkpty gives the child a new pseudo-terminal as its controlling terminal and its standard
    // streams. tty is the master side, where the test reads the prompt and types the password.
    const pid_t pid = ::forkpty(&tty, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    // _exit, not exit, keeps the child from running the test binary's atexit handlers if execve
    // fails.
    if (pid == 0) {
        ::execve(argv[0], const_cast<char* const*>(argv), envp.data());
        ::_exit(127);
    }
    std::string seen;
    // Polls the master in 50 ms slices, reading at most 512 bytes at a time into seen. The search
    // covers everything read so far, so text seen by an earlier call still counts.
    const auto readUntil = [&](const std::string& text, int ms) {
        return testsupport::spinUntil(
            [&] {
                pollfd f{tty, POLLIN, 0};
                char buf[512];
                if (::poll(&f, 1, 50) > 0) {
                    const ssize_t n = ::read(tty, buf, sizeof buf);
                    if (n > 0) seen.append(buf, size_t(n));
                }
                return seen.find(text) != std::string::npos;
            },
            ms);
    };
    EXPECT_TRUE(readUntil("Proxy password for " + proxy + ": ", 10000)) << seen;
    // Read while the prompt is waiting: the terminal's settings must show echo switched off.
    termios t{};
    ASSERT_EQ(::tcgetattr(tty, &t), 0);
    EXPECT_FALSE(t.c_lflag & ECHO);
    // The newline ends the line the player is reading.
    const std::string typed = p.password.toStdString() + "\n";
    ASSERT_EQ(::write(tty, typed.data(), typed.size()), ssize_t(typed.size()));
    EXPECT_TRUE(readUntil("playing", 15000)) << seen;
    // The password must never come back through the terminal, neither as echo nor in the player's
    // output.
    EXPECT_EQ(seen.find(p.password.toStdString()), std::string::npos) << seen;
    ::kill(pid, SIGTERM);
    // Waits up to 10 s for the child. If it has not exited normally (status stays -1 on timeout),
    // it is killed and reaped with a blocking wait.
    int status = -1;
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000));
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(tty);
}

TEST(Proxy, ThePlayerPlaysThroughTheAuthenticatingProxyOfItsSettings) {
    REQUIRE_PROXIES(p);
    const QString station = stationFile("Tone", "Local MP3", mount("/mp3"));
    {
        e2e::PlayerProcess player({{"Settings.ini", settingsWithProxy(p.auth, p.login, p.password)},
                                   {"StationsBtn/0.ini", station.toUtf8()}});
        ASSERT_FALSE(player.window.isEmpty()) << "no main window";
        player.clickStation(0);
        // waitFor returns a trace index, or a negative number when nothing matches. Passing
        // started as the start means only lines after the click count.
        const int started = player.waitFor("Station", "0");
        ASSERT_GE(started, 0);
        EXPECT_GE(player.waitFor("Playing", "", started, 15000), 0);
        EXPECT_NEAR(dominantNow(), 440.0, 15.0);
        // A timeout of 0 searches only the trace so far.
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
    // The exact text of the connection-failure box, with | between its lines.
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
    // The temporary folder stands in for the program and documents folders, so each case starts
    // from fresh settings.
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
        app.settings.AdressProxy = "127.0.0.1";
        app.settings.PortProxy = p.auth;
        app.settings.LoginProxy = p.login;
        // The settings are set directly rather than loaded from a file. So they take the in-memory
        // form: combined with the login's length, neither scrambled nor escaped.
        app.settings.PasswordProxy = proxypassword::xorWithLoginLength(
            c.password.toLatin1(), static_cast<int>(p.login.size()));
        app.settings.UseProxy = 1;
        // Counting requests before and after shows whether the proxy forwarded anything to the
        // server.
        const size_t before = server.requests().size();
        app.checkForUpdate();
        QAction* download = app.window().actions().downloadUpdateAction;
        if (c.offered) {
            // Qt events are processed on each spin so the application can handle the check's
            // answer. The spin gives up after 15 s.
            EXPECT_TRUE(testsupport::spinUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return app.serverVersion() == "999.0.0.0";
                },
                15000));
            EXPECT_EQ(app.window().windowTitle(),
                      app.ProductName + " " + app.ProgramVersion + "/ new 999.0.0.0");
            EXPECT_TRUE(download->isEnabled());
            // Exactly one new request means a single fetch reached the server through the proxy.
            EXPECT_EQ(server.requests().size(), before + 1);  // through the proxy, once
        } else {
            // The proxy refuses twice; its page is no version, and the server saw nothing.
            EXPECT_TRUE(testsupport::spinUntil(
                [&] {
                    QCoreApplication::processEvents();
                    // A non-empty serverVersion only shows the check has finished. The proxy's
                    // page does not count as a newer version.
                    return !app.serverVersion().isEmpty();
                },
                15000));
            EXPECT_EQ(app.window().windowTitle(), app.ProductName + " " + app.ProgramVersion);
            EXPECT_FALSE(download->isEnabled());
            EXPECT_EQ(server.requests().size(), before);
        }
    }
}

// The version file over http and https, through the open proxy and through the one that asks
// for a login. For https the proxy's 407 answers the CONNECT, before any request reaches the
// server.
TEST(Proxy, TheUpdateGetterSendsTheLoginForHttpAndHttps) {
    REQUIRE_PROXIES(p);
    const std::string version = "999.0.0.0";
    testsupport::MiniHttpServer plain;
    plain.route("/wavedeck/ver.txt", testsupport::Script::reply(
                                         "HTTP/1.1 200 OK", {"Content-Type: text/plain"}, version));
    testsupport::TlsServer secure(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
        std::to_string(version.size()) + "\r\nConnection: close\r\n\r\n" + version);
    // ca is passed to every fetch below so the https cases trust the test server's certificate.
    const QString ca = QString::fromStdString(secure.caFile());
    struct Case {
        QString what, port, login, password;
        bool fetched;
    };
    const std::vector<Case> proxies = {
        {"open proxy, no login", p.open, "", "", true},
        {"proxy with a login", p.auth, p.login, p.password, true},
        {"proxy with a login, wrong password", p.auth, p.login, "wrong", false},
    };
    // Three proxies for each scheme, six cases in all. The two servers' request counts carry over
    // from one case to the next.
    for (const bool https : {false, true}) {
        for (const Case& c : proxies) {
            SCOPED_TRACE((https ? "https, " : "http, ") + c.what.toStdString());
            update::HttpProxy proxy;
            proxy.use = true;
            proxy.address = QStringLiteral("127.0.0.1");
            proxy.port = c.port;
            proxy.login = c.login;
            // Here the password is plain text, not combined with the login's length as in the
            // settings.
            proxy.password = c.password.toLatin1();
            const size_t before = https ? secure.requests().size() : plain.requests().size();
            const QString url = QString::fromStdString(https ? secure.url("/wavedeck/ver.txt")
                                                             : plain.url("/wavedeck/ver.txt"));
            const QByteArray body = update::httpGetText(url, proxy, nullptr, 64 * 1024, ca);
            const size_t after = https ? secure.requests().size() : plain.requests().size();
            if (c.fetched) {
                EXPECT_EQ(body.toStdString(), version);
                EXPECT_EQ(after, before + 1);
            } else {
                // On refusal the body may be the proxy's page or empty; it only has to differ from
                // the version.
                EXPECT_NE(body.toStdString(), version);
                EXPECT_EQ(after, before);  // the proxy let nothing through
            }
        }
    }
    // Without the server's certificate among the trusted ones, https gives nothing.
    update::HttpProxy open;
    open.use = true;
    open.address = QStringLiteral("127.0.0.1");
    open.port = p.open;
    EXPECT_TRUE(update::httpGetText(QString::fromStdString(secure.url("/wavedeck/ver.txt")), open)
                    .isEmpty());
}
