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

#include "app/tform1.h"
#include "platform/codepage.h"
#include "playback/playback.h"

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
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return cond();
    }
    std::unique_ptr<TForm1> create() {
        auto f = std::make_unique<TForm1>(nullptr, TForm1::Creation::FormOnly);
        f->SettingsContext.exeFolder = dir.path();
        f->SettingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        f->FormCreate();
        return f;
    }
    static void reRead(TForm1& f) {
        ::UpdateSettings(f, f.Settings, f.SettingsFileState, f.readContext());
    }
};

TEST_F(VolumeSettings, TheVolumeInForceIsWrittenAndWhileMutedTheOneBeforeTheMute) {
    auto f = create();
    EXPECT_EQ(f->TrackBar1->value(), 20);
    f->TrackBar1->setValue(63);
    f->Writecfg();
    EXPECT_NEAR(fileVolume(), 0.63, 0.001);
    N9Click(*f);  // mute
    ASSERT_EQ(f->TrackBar1->value(), 0);
    f->Writecfg();
    EXPECT_NEAR(fileVolume(), 0.63, 0.001);
    N9Click(*f);  // un-mute: the slider climbs back; the file keeps where it goes
    f->Writecfg();
    EXPECT_NEAR(fileVolume(), 0.63, 0.001);
    ASSERT_TRUE(spinUntil([&] { return !f->Timer3->isActive(); }));
    EXPECT_EQ(f->TrackBar1->value(), 63);
    // The window's end writes it, and the next start comes back at it.
    f->TrackBar1->setValue(37);
    f.reset();
    EXPECT_NEAR(fileVolume(), 0.37, 0.001);
    f = create();
    EXPECT_EQ(f->TrackBar1->value(), 37);
}

TEST_F(VolumeSettings, AReReadDuringPlayKeepsTheSliderTheMuteAndTheAutoMute) {
    auto f = create();
    f->TrackBar1->setValue(55);
    f->NothingPlayedYet = false;  // a station has been started
    reRead(*f);
    EXPECT_EQ(f->TrackBar1->value(), 55);
    EXPECT_FLOAT_EQ(f->RadioVolume.load(), 0.55f);
    EXPECT_NEAR(fileVolume(), 0.55, 0.001);

    // Muted by the advertisement watch: still muted after Ctrl+U.
    f->AutoMuted = 1;
    N9Click(*f);
    ASSERT_EQ(f->Muted, 1);
    ASSERT_EQ(f->TrackBar1->value(), 0);
    reRead(*f);
    EXPECT_EQ(f->TrackBar1->value(), 0);
    EXPECT_EQ(f->Muted, 1);
    EXPECT_EQ(f->AutoMuted, 1);
    EXPECT_FLOAT_EQ(pb(*f).SavedVolume, 0.55f);
    EXPECT_NEAR(fileVolume(), 0.55, 0.001);
}

}  // namespace
