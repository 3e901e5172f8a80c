// An installed copy of the programs: `cmake --install` of this build into a temporary prefix,
// run from there without any hint where the FFmpeg module lies. The AAC and Ogg mounts need
// that module: they play only when the installed program finds it beside itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "child_process.h"
#include "fixture.h"
#include "test_paths.h"
#include "tone.h"
#include "wait.h"

using namespace std::chrono_literals;

namespace {

TEST(InstalledCopy, PlaysTheAacAndOggMountsWithTheInstalledModule) {
    REQUIRE_FIXTURE();
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // The build folder the programs under test come from.
    const QString build =
        QFileInfo(QString::fromStdString(testpaths::playBinary())).absolutePath() + "/..";
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", build, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const std::string play = (prefix.path() + "/bin/tembrola-play").toStdString();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(play)).isExecutable()) << play;
    ASSERT_TRUE(QFileInfo::exists(prefix.path() + "/bin/tembrola"));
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
        EXPECT_NE(std::string::npos,
                  p.output().find("decoder module: " + prefix.path().toStdString()))
            << p.output();
        ASSERT_TRUE(testsupport::spinUntil([] { return tone::monitorLevel(0.2) > 500; }, 10000))
            << "nothing heard: " << p.output();
        const auto rec = tone::recordMonitor(1.5);
        ASSERT_TRUE(tone::recordedFully(rec, 1.5));
        EXPECT_NEAR(c.hz, tone::dominantFrequency(rec), c.hz * 0.02);
        EXPECT_EQ(0, p.stop()) << p.output();
    }
}

}  // namespace
