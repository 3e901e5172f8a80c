// The radio volume and Settings.ini inside a created main window (offscreen, no stream):
// the volume in force is what the file keeps, and a re-read of the file while a station
// plays leaves the slider and the mute alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>

#include "app/application.h"
#include "app_parts.h"
#include "platform/codepage.h"
#include "platform/open_file.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "wait.h"

namespace {

class VolumeSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The number on the Volume line (-1 when there is none).
    double fileVolume() const {
        QFile f(dir.path() + QStringLiteral("/Settings.ini"));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.size() < 4 || !lines[3].startsWith("Volume=")) return -1;
        bool ok = false;
        const double v =
            QLocale::system().toDouble(codepage::fromAnsi(lines[3].mid(7)).trimmed(), &ok);
        return ok ? v : -1;
    }
    static bool spinUntil(const std::function<bool()>& cond, int ms = 3000) {
        return testsupport::spinUntil(cond, ms);
    }
    std::unique_ptr<Application> create() {
        auto f = std::make_unique<Application>(Application::Creation::FormOnly);
        f->settingsContext.exeFolder = dir.path();
        f->settingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        (*f).start();
        return f;
    }
    static void reRead(Application& f) {
        ::reloadSettings(f, f.settings, f.settingsFileState, f.readContext());
    }
};

TEST_F(VolumeSettings, TheVolumeInForceIsWrittenAndWhileMutedTheOneBeforeTheMute) {
    auto f = create();
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 20);
    part<QSlider>((*f), "radioVolumeSlider")->setValue(63);
    f->writeSettings();
    EXPECT_NEAR(fileVolume(), 0.63, 0.001);
    (*f).volume().toggleMute();  // mute
    ASSERT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 0);
    f->writeSettings();
    EXPECT_NEAR(fileVolume(), 0.63, 0.001);
    (*f).volume().toggleMute();  // un-mute: the slider climbs back; the file keeps where it goes
    f->writeSettings();
    EXPECT_NEAR(fileVolume(), 0.63, 0.001);
    ASSERT_TRUE(spinUntil([&] { return !(*f).volume().fadeStep.isActive(); }));
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 63);
    // The window's end writes it, and the next start comes back at it.
    part<QSlider>((*f), "radioVolumeSlider")->setValue(37);
    f.reset();
    EXPECT_NEAR(fileVolume(), 0.37, 0.001);
    f = create();
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 37);
}

TEST_F(VolumeSettings, AReReadDuringPlayKeepsTheSliderTheMuteAndTheAutoMute) {
    auto f = create();
    part<QSlider>((*f), "radioVolumeSlider")->setValue(55);
    (*f).player().markSomethingPlayed();  // a station has been started
    reRead(*f);
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 55);
    EXPECT_FLOAT_EQ((*f).volume().radioVolume(), 0.55f);
    EXPECT_NEAR(fileVolume(), 0.55, 0.001);

    // muted by the advertisement watch: still muted after Ctrl+U.
    (*f).volume().setAutoMuted(true);
    (*f).volume().toggleMute();
    ASSERT_EQ((*f).volume().muted(), 1);
    ASSERT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 0);
    reRead(*f);
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 0);
    EXPECT_EQ((*f).volume().muted(), 1);
    EXPECT_EQ((*f).volume().autoMuted(), 1);
    EXPECT_FLOAT_EQ((*f).volume().savedVolume(), 0.55f);
    EXPECT_NEAR(fileVolume(), 0.55, 0.001);
}

}  // namespace
