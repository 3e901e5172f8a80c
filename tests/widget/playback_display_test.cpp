// The station road's handling inside the window (offscreen, no stream): notifications and
// the displays they drive, the idle display, the encoding switches, the buffer slider,
// mute and fade-in, the computer-volume number, refused clicks, the per-button files and
// the restart marker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <csignal>

#include "app/application.h"
#include "app_parts.h"
#include "platform/codepage.h"
#include "platform/open_file.h"
#include "playback/connection_error.h"
#include "playback/gui_link.h"
#include "playback/stream_title.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "wait.h"

namespace {

class PlaybackDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<Application>(Application::Creation::FormOnly);
        // Whatever the window writes goes to a folder of this test, never beside the binary.
        f->settingsContext.exeFolder = data.path();
        f->settingsContext.documentsFolder = data.path() + QStringLiteral("/Documents");
        (*f).connectControls();
    }
    void TearDown() override { f.reset(); }

    // Runs the event loop until cond holds or the time is up.
    bool spinUntil(const std::function<bool()>& cond, int ms = 3000) {
        return testsupport::spinUntil(cond, ms);
    }
    QString memo() const { return part<QPlainTextEdit>((*f), "titleBox")->toPlainText(); }

    QTemporaryDir data;
    std::unique_ptr<Application> f;
};

TEST_F(PlaybackDisplay, OneConnectionPassesTuningBufferingStationAndTitle) {
    (*f).player().setStationName(QStringLiteral("DFM 101.2 FM"));
    emit(*f).player().connecting();
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(),
              QStringLiteral("Настраиваемся на волну радиостанции \nDFM 101.2 FM"));
    EXPECT_TRUE(part<QLabel>((*f), "titleText")->text().isEmpty());
    EXPECT_EQ(memo(), part<QLabel>((*f), "stationText")->text());
    EXPECT_TRUE(part<QPlainTextEdit>((*f), "titleBox")->isEnabled());

    emit(*f).player().bufferingProgress(37);
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(), QStringLiteral("Буферизация ... 37%"));
    EXPECT_EQ(memo(), QStringLiteral("Буферизация ... 37%"));
    EXPECT_EQ((*f).player().trackTitle(),
              QStringLiteral("Буферизация ... 37%"));  // the follow-up ran
    EXPECT_FALSE(part<QPushButton>((*f), "favouriteButton")->isEnabled());
    EXPECT_EQ((*f).window().actions().quitOrStopAction->text(), QStringLiteral("Выкл."));

    // The worker shows the station's name, the server announces its own.
    (*f).showStationText((*f).player().stationName());
    emit(*f).player().stationNameReceived(QStringLiteral(" Радио Тест").toUtf8());
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(), QStringLiteral(" Радио Тест"));
    EXPECT_EQ(memo(), QStringLiteral("Радио Тест"));
    EXPECT_EQ((*f).player().trackTitle(), QStringLiteral("Радио Тест"));

    emit(*f).player().titleReceived(QStringLiteral("Артист - Песня").toUtf8());
    EXPECT_EQ(part<QLabel>((*f), "titleText")->text(), QStringLiteral("Артист - Песня"));
    EXPECT_EQ((*f).player().trackTitle(), QStringLiteral("Артист - Песня"));
    EXPECT_EQ(memo(), QStringLiteral("Артист - Песня\nDFM 101.2 FM"));
    EXPECT_EQ((*f).tray().icon()->toolTip(), QStringLiteral("Артист - Песня"));

    // A "-" title is shown, but the tray names the station.
    emit(*f).player().titleReceived("-");
    EXPECT_EQ(part<QLabel>((*f), "titleText")->text(), QStringLiteral("-"));
    EXPECT_EQ((*f).tray().icon()->toolTip(), QStringLiteral("DFM 101.2 FM"));

    // The headers change no display text.
    const QString before = memo();
    emit(*f).player().headersReceived("ICY 200 OK\r\nicy-name: x");
    EXPECT_EQ(memo(), before);
}

TEST_F(PlaybackDisplay,
       DecodingFollowsTheEncodingSwitchesAndAnArchiveStationShowsItsAnnouncedName) {
    (*f).player().setStationName((*f).stations().row(4).name);  // a station of the archive button
    emit(*f).player().stationNameReceived(codepage::toAnsi(QStringLiteral("Эхо")));
    EXPECT_NE(part<QLabel>((*f), "stationText")->text(),
              QStringLiteral("Эхо"));  // read as UTF-8 by default

    (*f).showIdleDisplay();     // nothing plays: a switch does not reconnect
    (*f).switchEncoding(true);  // station names in the 8-bit code page
    EXPECT_TRUE((*f).player().stationAnsi());
    EXPECT_EQ((*f).player().stationEncodingName(), QStringLiteral("ANSI"));
    (*f).switchEncoding(false);
    (*f).switchEncoding(false);  // blocked until a connection completes
    EXPECT_TRUE((*f).player().titleAnsi());
    EXPECT_EQ((*f).player().titleEncodingName(), QStringLiteral("ANSI"));
    EXPECT_EQ((*f).player().link()->EncodingReconnect.load(), 1);

    emit(*f).player().stationNameReceived(codepage::toAnsi(QStringLiteral("Эхо")));
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(), QStringLiteral("Эхо"));
    emit(*f).player().titleReceived(codepage::toAnsi(QStringLiteral("Песня")));
    EXPECT_EQ(part<QLabel>((*f), "titleText")->text(), QStringLiteral("Песня"));
    EXPECT_EQ(memo(), QStringLiteral("Песня\nЭхо"));

    (*f).player().setStationName(QStringLiteral("Вести FM"));
    emit(*f).player().stationNameReceived("Anything");
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(),
              QStringLiteral("ВЕСТИ FM\nМосква 97,6 МГц, Санкт-Петербург 89,3 МГц"));
}

TEST_F(PlaybackDisplay, IdleDisplayAndErrorTexts) {
    (*f).player().playTimeTick.start();
    (*f).player().bitrateCheck.start();
    (*f).showIdleDisplay();
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(), display::SilenceText);
    EXPECT_EQ(memo(), "\n\n" + QString(28, ' ') + display::SilenceText);
    EXPECT_FALSE(part<QPlainTextEdit>((*f), "titleBox")->isEnabled());
    EXPECT_FALSE((*f).player().playTimeTick.isActive());
    EXPECT_FALSE((*f).player().bitrateCheck.isActive());
    // 36 blanks, "[", 9 blanks, "]", 3 blanks, "Play Time ", the zero time and 2 blanks.
    EXPECT_EQ(part<QGroupBox>((*f), "spectrumViewGroup")->title(),
              QString(36, ' ') + '[' + QString(9, ' ') + "]   Play Time 0:00:00.0  ");

    EXPECT_EQ(connectErrorText(5), QStringLiteral("Ссылка на радиостанцию\r\nнедействительна!"));
    EXPECT_EQ(connectErrorText(20), QStringLiteral("Недопустимый формат\r\nрадиостанции!"));
    EXPECT_EQ(connectErrorText(32), QStringLiteral("Отсутствует подключение к сети"));
    EXPECT_EQ(connectErrorText(41), QStringLiteral("Данный формат\r\nне поддерживается"));
    EXPECT_EQ(connectErrorText(7), QStringLiteral("Причина не установлена\r\n(код ошибки: 7)"));
    EXPECT_EQ(connectErrorText(4), QStringLiteral("Причина не установлена\r\n(код ошибки: 4)"));
}

// A title or station name that looks like markup is shown as it is. As rich text, an image
// tag naming a FIFO would make the window open it and wait for a writer forever.
TEST_F(PlaybackDisplay, MarkupInTitlesIsShownLiterallyAndLoadsNothing) {
    QTemporaryDir dir;
    const QString fifo = dir.path() + "/FIFO";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A hang ends the test program with a message instead of stalling the run.
    signal(SIGALRM, [](int) {
        static const char text[] = "the window tried to open the FIFO named in a title\n";
        (void)!::write(2, text, sizeof text - 1);
        _exit(3);
    });
    alarm(20);
    (*f).window().show();
    const QString title = "<img src=\"" + fifo + "\">";
    const QString station = "<b>Station</b><img src='" + fifo + "'>";
    emit(*f).player().stationNameReceived(station.toUtf8());
    emit(*f).player().titleReceived(title.toUtf8());
    for (QLabel* l : {part<QLabel>((*f), "titleText"), part<QLabel>((*f), "stationText")})
        (void)l->grab();  // lay out and paint
    QApplication::processEvents();
    alarm(0);
    EXPECT_EQ(part<QLabel>((*f), "titleText")->text(), title);
    EXPECT_EQ(part<QLabel>((*f), "stationText")->text(), station);
    // Every label of the window that shows a text (the station's and the title's among
    // them, set above) shows it as text.
    int withText = 0;
    for (QLabel* l : (*f).window().findChildren<QLabel*>()) {
        if (l->text().isEmpty()) continue;
        ++withText;
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    }
    EXPECT_GT(withText, 5);
    // The tray hint shows the title as text too.
    EXPECT_FALSE((*f).tray().icon()->toolTip().contains("<img"))
        << (*f).tray().icon()->toolTip().toStdString();
    QTextDocument tip;
    tip.setHtml((*f).tray().icon()->toolTip());
    EXPECT_EQ(tip.toPlainText().trimmed(), title);
    // A hint built from a station's text keeps its markup as text.
    hints::setHint(part<QSlider>((*f), "bufferSlider"), station);
    EXPECT_FALSE(part<QSlider>((*f), "bufferSlider")->toolTip().contains("<img"));
    EXPECT_EQ(hints::plainToolTip("Rock - Pop"), "Rock - Pop");
}

TEST_F(PlaybackDisplay, BufferSliderSetsThresholdAndHint) {
    const struct {
        int position, preLoading;
        const char* hint;
    } cases[] = {{-37, 37, "Размер буфера 37% (меньше - загрузка быстрее)"},
                 {-100, 99, "Размер буфера 100% (меньше - загрузка быстрее)"},
                 {-99, 99, "Размер буфера 99% (меньше - загрузка быстрее)"},
                 {0, 0, "Размер буфера 0% (меньше - загрузка быстрее)"}};
    for (const auto& c : cases) {
        part<QSlider>((*f), "bufferSlider")->setValue(c.position);
        EXPECT_EQ(f->settings.PreLoading, c.preLoading) << c.position;
        EXPECT_EQ(hints::hintOf(part<QSlider>((*f), "bufferSlider")), QString::fromUtf8(c.hint))
            << c.position;
    }
}

// The buffer slider's values grow downwards (-100 at the top is the full buffer): a press
// and a drag towards the top make the threshold bigger, towards the bottom smaller.
TEST_F(PlaybackDisplay, BufferSliderGrowsUpwards) {
    QSlider* bar = part<QSlider>((*f), "bufferSlider");
    (*f).window().show();
    const auto mouse = [bar](QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), bar->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    const auto click = [&](QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    };
    const int x = bar->width() / 2;
    // A click jumps to the ends 9 pixels in from them (nearer, it does not jump at all).
    const QPoint top(x, 9), bottom(x, bar->height() - 9), middle(x, bar->height() / 2);

    click(top);
    EXPECT_EQ(bar->value(), -100);
    EXPECT_EQ(f->settings.PreLoading, 99);
    click(bottom);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(f->settings.PreLoading, 0);

    // Drag from the middle upwards: the threshold grows all the way.
    mouse(QEvent::MouseButtonPress, middle);
    const int atMiddle = f->settings.PreLoading;
    EXPECT_GT(atMiddle, 20);
    EXPECT_LT(atMiddle, 80);
    for (int y = middle.y(); y >= -5; y -= 4) mouse(QEvent::MouseMove, QPoint(x, y));
    mouse(QEvent::MouseMove, QPoint(x, -5));
    mouse(QEvent::MouseButtonRelease, QPoint(x, -5));
    EXPECT_EQ(f->settings.PreLoading, 99);
    EXPECT_EQ(bar->value(), -100);
}

TEST_F(PlaybackDisplay, MuteAndStepwiseFadeBack) {
    part<QSlider>((*f), "radioVolumeSlider")->setValue(55);
    EXPECT_EQ(part<QLabel>((*f), "radioVolumeNumber")->text(), QStringLiteral("55"));
    (*f).volume().toggleMute();
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 0);
    EXPECT_EQ((*f).volume().muted(), 1);
    EXPECT_EQ((*f).window().actions().toggleMuteAction->text(), QStringLiteral("MUTE OFF"));
    EXPECT_TRUE((*f).volume().muteBlink.isActive());  // the button blinks

    (*f).volume().toggleMute();
    EXPECT_EQ((*f).volume().muted(), 0);
    EXPECT_EQ((*f).window().actions().toggleMuteAction->text(), QStringLiteral("MUTE ON"));
    EXPECT_FALSE((*f).volume().muteBlink.isActive());
    ASSERT_TRUE((*f).volume().fadeStep.isActive());
    EXPECT_EQ((*f).volume().fadeStepSize(), 4);
    ASSERT_TRUE(spinUntil([&] { return !(*f).volume().fadeStep.isActive(); }));
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 55);

    // Moving the slider while muted ends the mute and drops the saved volume.
    (*f).volume().toggleMute();
    part<QSlider>((*f), "radioVolumeSlider")->setValue(30);
    EXPECT_EQ((*f).volume().muted(), 0);
    EXPECT_EQ((*f).volume().savedVolume(), 0.0f);
    EXPECT_EQ((*f).window().actions().toggleMuteAction->text(), QStringLiteral("MUTE ON"));
    EXPECT_FLOAT_EQ((*f).volume().radioVolume(), 0.30f);

    (*f).volume().setComputerToThird();
    EXPECT_EQ(part<QSlider>((*f), "systemVolumeSlider")->value(), 33);
    EXPECT_EQ(part<QLabel>((*f), "systemVolumeNumber")->text(), QStringLiteral("33"));
    EXPECT_NEAR((*f).volume().systemVolume(), 0.144, 0.001);
}

// The right button on the station label and on both sleep-timer labels opens the main menu
// with the copy command disabled, its picture included.
TEST_F(PlaybackDisplay, RightClickOnStationAndSleepTimerLabelsOpensMenuWithoutCopy) {
    (*f).window().show();
    for (QLabel* label :
         {part<QLabel>((*f), "stationText"), part<QLabel>((*f), "titleViewSleepTime"),
          part<QLabel>((*f), "spectrumViewSleepTime")}) {
        SCOPED_TRACE(label->objectName().toStdString());
        label->parentWidget()->show();
        (*f).window().setCopyTitleEnabled(true);
        ASSERT_TRUE((*f).window().actions().copyTitleAction->isEnabled());
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, {});
        QCoreApplication::sendEvent(label, &press);
        EXPECT_FALSE((*f).window().actions().copyTitleAction->isEnabled());
        EXPECT_EQ((*f).window().actions().copyTitleAction->icon().pixmap(16).toImage(),
                  (*f).window().pictures().menuIcons[13].pixmap(16).toImage());
        EXPECT_TRUE((*f).window().mainMenu()->isVisible());
        (*f).window().mainMenu()->hide();
    }
}

TEST_F(PlaybackDisplay, AClickDuringAConnectionIsUndone) {
    (*f).player().setStation(2, (*f).player().stationName());
    stationButton((*f), 2)->setChecked(true);
    (*f).player().setConnecting(true);
    stationButton((*f), 5)->click();
    EXPECT_FALSE(stationButton((*f), 5)->isChecked());
    EXPECT_TRUE(stationButton((*f), 2)->isChecked());
    EXPECT_EQ((*f).player().station(), 2);
}

TEST_F(PlaybackDisplay, PerButtonFilesAndTheRestartMarker) {
    f->settings.Portable = 1;
    const QString dir = f->dataFolder();
    QDir(dir).mkpath("StationsBtn");
    const QString file3 = dir + "StationsBtn/3.ini", file14 = dir + "StationsBtn/14.ini";
    {
        QFile a(file3);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(
            QStringLiteral("Длинное имя кнопки\r\nМоя станция\r\nhttp://127.0.0.1/x\r\n").toUtf8());
        QFile b(file14);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("\r\nLogo station\r\nhttp://127.0.0.1/y\r\n");
    }
    f->settings.LengthNameStationOnBtn = 9;
    (*f).layOutStations();
    QFile::remove(file3);
    QFile::remove(file14);
    EXPECT_EQ(stationButton((*f), 3)->text(), QStringLiteral("Длинное и"));
    EXPECT_EQ((*f).stations().row(3).name, QStringLiteral("Моя станция"));
    EXPECT_EQ((*f).stations().row(3).url, QByteArray("http://127.0.0.1/x"));
    EXPECT_TRUE(stationButton((*f), 14)->text().isEmpty());
    EXPECT_EQ((*f).stations().row(14).name, QStringLiteral("Logo station"));
    EXPECT_EQ(stationButton((*f), 0)->text(), QStringLiteral("NRJ"));  // no file: default

    (*f).player().setStation(12, (*f).player().stationName());
    StationPresets::writeResumeMarker((*f).dataFolder(), (*f).player().station());
    EXPECT_TRUE(f->hasResumeMarker());
    EXPECT_EQ(StationPresets::takeResumeMarker((*f).dataFolder()), 12);
    EXPECT_FALSE(f->hasResumeMarker());
    {
        QFile bad(dir + "fixplay.tmp");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("nothing\r\n");
    }
    EXPECT_EQ(StationPresets::takeResumeMarker((*f).dataFolder()), -1);
    EXPECT_FALSE(f->hasResumeMarker());
    f->startStation = -1;
    (*f).pressAndPlayStartStation();  // no button: nothing starts
    EXPECT_FALSE((*f).player().isConnecting());
}

}  // namespace

namespace {
// A second Ctrl+S or Ctrl+T before the connection completes is refused; it must not hold
// back the lost-signal restart again once the switch's own reconnection has cleared it.
TEST_F(PlaybackDisplay, ARefusedEncodingSwitchLeavesTheLostSignalRestartArmed) {
    for (bool station : {true, false}) {
        SCOPED_TRACE(station ? "station names" : "titles");
        (*f).player().endEncodingSwitches();
        (*f).showIdleDisplay();
        (*f).switchEncoding(station);
        EXPECT_EQ((*f).player().link()->EncodingReconnect.load(), 1);
        // The reconnection's opening attempts are over.
        (*f).player().link()->EncodingReconnect = 0;
        const bool ansi = station ? (*f).player().stationAnsi() : (*f).player().titleAnsi();
        (*f).switchEncoding(station);  // refused: already switched during this connection
        EXPECT_EQ(station ? (*f).player().stationAnsi() : (*f).player().titleAnsi(), ansi);
        EXPECT_EQ((*f).player().link()->EncodingReconnect.load(), 0);
    }
}

TEST_F(PlaybackDisplay, LostSignalRestartsOnlyWhenTickedAndNoEncodingSwitchReconnects) {
    f->settings.Portable = 1;
    f->restartCommand = QStringLiteral("/bin/true");  // what a restart starts, here
    const QString marker = f->dataFolder() + "fixplay.tmp";
    QFile::remove(marker);
    (*f).player().setStation(7, (*f).player().stationName());
    // No stream: the bitrate is 0, the status line shows zeros.
    const struct {
        bool ticked;
        int reconnect;
        bool restarts;
    } cases[] = {{false, 0, false}, {true, 1, false}, {true, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked);
        (*f).showStationText(QStringLiteral("Maximum"));  // a station is on (again)
        (*f).window().actions().restartOnSignalLossAction->setChecked(c.ticked);
        (*f).player().link()->EncodingReconnect = c.reconnect;
        (*f).player().checkBitrate();
        EXPECT_EQ((*f).player().bitrate(), 0);
        // A restart first marks the playing station for the new copy; without the option the
        // station stops.
        EXPECT_EQ(QFile::exists(marker), c.restarts);
        EXPECT_EQ((*f).isIdle(), !c.ticked);
    }
    EXPECT_EQ(StationPresets::takeResumeMarker((*f).dataFolder()), 7);
    EXPECT_TRUE(
        (*f).player().statusLine().startsWith(QStringLiteral("mp3/ stereo |  0kbps/ 0kHz  | ")));
    (*f).window().showStatusLine((*f).player().statusLine());
    EXPECT_EQ(part<QLabel>((*f), "statusLineText")->text(), (*f).player().statusLine());
}
}  // namespace
