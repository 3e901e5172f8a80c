// An installed copy of the programs: `cmake --install` of this build into a temporary prefix,
// run from there without any hint where the FFmpeg module lies. The AAC and Ogg mounts need
// that module: they play only when the installed program finds it beside itself. The installed
// player finds its manual in the prefix's documentation folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <string>

#include "child_process.h"
#include "fixture.h"
#include "player_process.h"
#include "test_paths.h"
#include "tone.h"
#include "wait.h"

using namespace std::chrono_literals;

namespace {

// This build installed into a temporary prefix, once for all tests: the prefix's path, empty
// (with the failure reported) when the installation failed.
QString installedPrefix() {
    static QTemporaryDir prefix;
    static bool done = false, installed = false;
    if (!done) {
        done = true;
        // The build folder the programs under test come from.
        const QString build =
            QFileInfo(QString::fromStdString(testpaths::playBinary())).absolutePath() + "/..";
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start("cmake", {"--install", build, "--prefix", prefix.path()});
        installed = prefix.isValid() && install.waitForFinished(120000) && install.exitCode() == 0;
        EXPECT_TRUE(installed) << install.readAll().toStdString();
    }
    return installed ? prefix.path() : QString();
}

void writeFile(const QString& file, const QByteArray& content) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(InstalledCopy, PlaysTheAacAndOggMountsWithTheInstalledModule) {
    REQUIRE_FIXTURE();
    const QString prefix = installedPrefix();
    ASSERT_FALSE(prefix.isEmpty());
    const std::string play = (prefix + "/bin/tembrola-play").toStdString();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(play)).isExecutable()) << play;
    ASSERT_TRUE(QFileInfo::exists(prefix + "/bin/tembrola"));
    // Nothing but the installed folders may lead to the module.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("TEMBROLA_MODULE_DIR"));

    const struct {
        const char* mount;
        double hz;
    } cases[] = {{"/aac", 550}, {"/ogg", 660}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        // Run from elsewhere, so no relative path can find the build tree's module either.
        testsupport::ChildProcess p({"/usr/bin/env", "-u", "TEMBROLA_MODULE_DIR",
                                     "TEMBROLA_DEBUG=1", play, testsupport::icecastUrl(c.mount)});
        ASSERT_TRUE(p.waitFor("playing", 20s)) << p.output();
        EXPECT_NE(std::string::npos, p.output().find("decoder module: " + prefix.toStdString()))
            << p.output();
        ASSERT_TRUE(testsupport::spinUntil([] { return tone::monitorLevel(0.2) > 500; }, 10000))
            << "nothing heard: " << p.output();
        const auto rec = tone::recordMonitor(1.5);
        ASSERT_TRUE(tone::recordedFully(rec, 1.5));
        EXPECT_NEAR(c.hz, tone::dominantFrequency(rec), c.hz * 0.02);
        EXPECT_EQ(0, p.stop()) << p.output();
    }
}

// F1 in the installed player hands the desktop's application for HTML (a stand-in that writes
// down its arguments) the manual in <prefix>/share/doc/tembrola/manual.
TEST(InstalledCopy, F1OpensTheInstalledManual) {
    REQUIRE_FIXTURE();
    const QString prefix = installedPrefix();
    ASSERT_FALSE(prefix.isEmpty());
    const QString manual = prefix + "/share/doc/tembrola/manual/index.html";
    ASSERT_TRUE(QFileInfo(manual).isFile()) << manual.toStdString();

    QTemporaryDir home;
    const QString browser = home.path() + "/browser.sh";
    writeFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::ExeOwner);
    writeFile(
        home.path() + "/data/applications/org.example.Browser.desktop",
        "[Desktop Entry]\nType=Application\nName=Browser\nExec=\"" + browser.toUtf8() + "\" %f\n");
    writeFile(home.path() + "/config/mimeapps.list",
              "[Default Applications]\ntext/html=org.example.Browser.desktop;\n");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_DIRS", home.path() + "/none");
    env.insert("XDG_DATA_DIRS", home.path() + "/none");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");  // its own single-instance lock
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("TEMBROLA_MODULE_DIR");
    player.setProcessEnvironment(env);
    player.setWorkingDirectory(home.path());
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(prefix + "/bin/tembrola", {});
    ASSERT_TRUE(player.waitForStarted(5000));
    const QString pid = QString::number(player.processId());
    QString window;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
            window = e2e::xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name",
                                   "^Tembrola [0-9]"})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        15000, 200));
    QThread::msleep(500);  // the window settles at its place
    e2e::xdotool({"windowfocus", "--sync", window});
    e2e::xdotool({"key", "--clearmodifiers", "F1"});

    QFile args(browser + ".args");
    EXPECT_TRUE(testsupport::spinUntil([&] { return args.exists(); }, 10000, 100));
    QThread::msleep(100);  // the stand-in may still be writing
    EXPECT_TRUE(args.open(QIODevice::ReadOnly));  // and the player is stopped all the same
    EXPECT_EQ(QString::fromUtf8(args.readAll()).trimmed().toStdString(),
              QDir::cleanPath(manual).toStdString());

    // A SIGTERM ends the player the normal way.
    player.terminate();
    ASSERT_TRUE(player.waitForFinished(20000)) << player.readAll().toStdString();
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.readAll().toStdString();
}

}  // namespace
