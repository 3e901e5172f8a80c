// The sleep timer: its time texts and minute rounding, a countdown counted from a deadline
// (late or blocked ticks do not make it late), its end actions in the application, and the
// power-off request as a stand-in systemd-logind receives it on a bus of the test's own.
#include "playback/sleep_timer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include "app/application.h"
#include "app_parts.h"
#include "platform/power_off.h"
#include "test_bus.h"
#include "wait.h"

using testsupport::Login1StandIn;
using testsupport::spinUntil;
using testsupport::TestBus;

namespace {

TEST(SleepTimerTexts, SliderCountdownRoundingAndHint) {
    struct SliderCase {
        int minutes;
        const char* text;
    };
    for (const SliderCase& c : {SliderCase{90, "1:30:00"},
                                {420, "7:00:00"},
                                {1, "0:01:00"},
                                {59, "0:59:00"},
                                {60, "1:00:00"},
                                {0, "0:00:00"}})
        EXPECT_EQ(sleeptimer::sliderTimeText(c.minutes), QString::fromLatin1(c.text)) << c.minutes;

    struct CountdownCase {
        int seconds;
        const char* text;
        int sliderMinutes;
    };
    for (const CountdownCase& c : {CountdownCase{5399, "1:29:59", 90},
                                   {5400, "1:30:00", 90},
                                   {5341, "1:29:01", 90},
                                   {5340, "1:29:00", 89},
                                   {25200, "7:00:00", 420},
                                   {61, "0:01:01", 2},
                                   {60, "0:01:00", 1},
                                   {11, "0:00:11", 1},
                                   {1, "0:00:01", 1},
                                   {0, "0:00:00", 0}}) {
        EXPECT_EQ(sleeptimer::countdownText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
        EXPECT_EQ(sleeptimer::sliderMinutes(c.seconds), c.sliderMinutes) << c.seconds;
    }

    struct HintCase {
        int x;
        const char* text;
    };
    for (const HintCase& c : {HintCase{131, "Установить таймер на 3 час. 20 мин."},
                              {31, "Установить таймер на 0 час. 0 мин."},
                              {10, "Установить таймер на 0 час. 0 мин."},
                              {32, "Установить таймер на 0 час. 2 мин."},
                              {241, "Установить таймер на 7 час. 0 мин."},
                              {400, "Установить таймер на 7 час. 0 мин."}})
        EXPECT_EQ(sleeptimer::sliderHint(c.x), QString::fromUtf8(c.text)) << c.x;
}

// A timer on a clock the test moves; what it asks of the window and the player is recorded.
struct ClockedTimer {
    qint64 now = 1000000;
    SleepTimer timer;
    QStringList shown;
    QList<int> slider, fades;
    int radioOff = 0, powerOff = 0;
    ClockedTimer() {
        timer.setClock([this] { return now; });
        QObject::connect(&timer, &SleepTimer::remainingShown,
                         [this](const QString& t) { shown << t; });
        QObject::connect(&timer, &SleepTimer::sliderPositionRequested, [this](int m) {
            slider << m;
            timer.onSliderMoved(m, false);  // as the window reports the move back
        });
        QObject::connect(&timer, &SleepTimer::fadeOutRequested, [this](int ms) { fades << ms; });
        QObject::connect(&timer, &SleepTimer::radioOffRequested, [this] { ++radioOff; });
        QObject::connect(&timer, &SleepTimer::powerOffRequested, [this] { ++powerOff; });
    }
    void at(qint64 msFromStart, qint64 start) {
        now = start + msFromStart;
        timer.tick();
    }
};

TEST(SleepTimerCountdown, ShowsTheSecondsLeftFromTheDeadlineAndFollowsWithTheSlider) {
    ClockedTimer c;
    c.timer.onSliderMoved(90, true);
    EXPECT_EQ(c.shown.last(), "1:30:00");
    const qint64 start = c.now;
    c.timer.onSwitchToggled(true);
    EXPECT_TRUE(c.timer.running());
    EXPECT_TRUE(c.timer.sleepCountdown.isActive());
    c.at(1003, start);
    EXPECT_EQ(c.shown.last(), "1:29:59");
    EXPECT_TRUE(c.slider.isEmpty()) << "the slider still shows 90";
    // A tick that wakes a little early shows nothing new.
    const int before = c.shown.size();
    c.at(1990, start);
    EXPECT_EQ(c.shown.size(), before);
    // The event loop was blocked for four seconds: the next tick shows the right time.
    c.at(6001, start);
    EXPECT_EQ(c.shown.last(), "1:29:54");
    // A whole minute gone: the slider goes down, rounded up.
    c.at(60000, start);
    EXPECT_EQ(c.shown.last(), "1:29:00");
    EXPECT_EQ(c.slider, QList<int>{89});
    EXPECT_EQ(c.timer.secondsLeft(), 5340);
    // Hours late (a loaded machine): it ends at once, not hours later.
    c.at(90 * 60000 + 400, start);
    EXPECT_EQ(c.radioOff, 1);
    EXPECT_EQ(c.powerOff, 0);
    EXPECT_FALSE(c.timer.running());
    EXPECT_EQ(c.shown.last(), "0:00:00");
    EXPECT_EQ(c.slider.last(), 0);
}

TEST(SleepTimerCountdown, FadesAtElevenSecondsAndEndsWithTheChosenActions) {
    struct Case {
        bool powerOff;
        qint64 fadeTickAt;  // ms after the start of a one-minute timer
        int fadeMs;         // the fade then lasts until one second before the end
    };
    for (const Case& k :
         {Case{false, 49000, 10000}, Case{true, 49000, 10000}, Case{false, 52500, 6500}}) {
        SCOPED_TRACE(k.fadeTickAt);
        ClockedTimer c;
        const qint64 start = c.now;
        c.timer.onSwitchToggled(true);  // slider at 0: one minute
        EXPECT_EQ(c.slider, QList<int>{1});
        EXPECT_EQ(c.shown.last(), "0:01:00");
        c.timer.onPowerOffChosen(k.powerOff);
        c.at(48000, start);
        EXPECT_TRUE(c.fades.isEmpty());
        c.at(k.fadeTickAt, start);
        EXPECT_EQ(c.fades, QList<int>{k.fadeMs});
        c.at(59000, start);
        EXPECT_EQ(c.radioOff, 0);
        c.at(60000, start);
        EXPECT_EQ(c.fades.size(), 1);
        EXPECT_EQ(c.radioOff, 1);
        EXPECT_EQ(c.powerOff, k.powerOff ? 1 : 0);
        EXPECT_FALSE(c.timer.running());
        EXPECT_FALSE(c.timer.powerOffChosen());
        EXPECT_EQ(c.timer.secondsLeft(), 60);
    }
}

TEST(SleepTimerCountdown, TheUserSwitchingItOffNeverRunsTheEndActions) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        ClockedTimer c;
        c.timer.onSliderMoved(5, true);
        c.timer.onSwitchToggled(true);
        c.timer.onPowerOffChosen(true);
        if (way == 0)
            c.timer.onSliderMoved(0, true);  // dragged to 0
        else
            c.timer.onSwitchToggled(false);  // switch released
        EXPECT_FALSE(c.timer.running());
        EXPECT_EQ(c.radioOff + c.powerOff, 0);
        EXPECT_EQ(c.shown.last(), "0:00:00");
        EXPECT_FALSE(c.timer.sleepCountdown.isActive());
    }
    // Not by the user's hand (a key) while it runs: the end actions.
    ClockedTimer c;
    c.timer.onSwitchToggled(true);
    c.timer.onSliderMoved(0, false);
    EXPECT_EQ(c.radioOff, 1);
    // The power-off choice cannot be made while the timer is off.
    c.timer.onPowerOffChosen(true);
    EXPECT_FALSE(c.timer.powerOffChosen());
}

TEST(SleepTimerCountdown, MovingTheSliderWhileItRunsStartsOverFromThere) {
    ClockedTimer c;
    const qint64 start = c.now;
    c.timer.onSliderMoved(10, true);
    c.timer.onSwitchToggled(true);
    c.at(30000, start);
    EXPECT_EQ(c.shown.last(), "0:09:30");
    c.timer.onSliderMoved(3, true);
    EXPECT_EQ(c.shown.last(), "0:03:00");
    c.at(31000, start);
    EXPECT_EQ(c.shown.last(), "0:02:59");
}

// On the real clock, with the event loop blocked: the time shown afterwards is the time left.
TEST(SleepTimerCountdown, ABlockedEventLoopDoesNotMakeItLate) {
    SleepTimer timer;
    QStringList shown;
    QObject::connect(&timer, &SleepTimer::remainingShown, [&](const QString& t) { shown << t; });
    timer.onSwitchToggled(true);
    shown.clear();
    QThread::msleep(3300);
    // The first tick after the block shows the time left, not one second less than before.
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown.first(), "0:00:57");
    ASSERT_TRUE(spinUntil([&] { return shown.size() >= 2; }, 3000));
    EXPECT_EQ(shown.at(1), "0:00:56");
}

// ---- In the application -------------------------------------------------------------------

class SleepTimerInApp : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    int powerOffs = 0;
    qint64 now = 5000000;
    void SetUp() override {
        app = std::make_unique<Application>(Application::Creation::FormOnly);
        app->settingsContext.exeFolder = dir.path();
        app->settingsContext.documentsFolder = dir.path() + "/Documents";
        app->start();
        app->powerOff = [this] { ++powerOffs; };
        app->sleepTimer().setClock([this] { return now; });
    }
    QSlider* slider() { return part<QSlider>(*app, "sleepTimerSlider"); }
    QToolButton* button() { return part<QToolButton>(*app, "sleepTimerButton"); }
    QAction* powerOffItem() { return app->window().actions().powerOffAtTimerEndAction; }
    QString label() { return part<QLabel>(*app, "titleViewSleepTime")->text(); }
    void runOut() {
        now += 24 * 3600 * 1000LL;
        app->sleepTimer().tick();
    }
};

TEST_F(SleepTimerInApp, TheWindowShowsTheTimerAndItsPowerOffChoice) {
    EXPECT_FALSE(powerOffItem()->isEnabled());
    // The power-off picture does nothing while the timer is off.
    emit app->window().powerOffSwitchClicked();
    EXPECT_FALSE(powerOffItem()->isChecked());

    slider()->setValue(90);
    EXPECT_EQ(label(), "Sleep Timer 1:30:00");
    EXPECT_EQ(part<QLabel>(*app, "spectrumViewSleepTime")->text(), "Sleep Timer 1:30:00");
    button()->click();
    EXPECT_TRUE(button()->isChecked());
    EXPECT_TRUE(part<QTimer>(*app, "sleepCountdown")->isActive());
    EXPECT_TRUE(powerOffItem()->isEnabled());
    EXPECT_EQ(part<QLabel>(*app, "powerOffSwitch")->cursor().shape(), Qt::PointingHandCursor);
    now += 1000;
    app->sleepTimer().tick();
    EXPECT_EQ(label(), "Sleep Timer 1:29:59");
    EXPECT_EQ(slider()->value(), 90);

    emit app->window().powerOffSwitchClicked();  // the picture ticks the item
    EXPECT_TRUE(powerOffItem()->isChecked());
    EXPECT_TRUE(app->sleepTimer().powerOffChosen());
    powerOffItem()->trigger();
    EXPECT_FALSE(app->sleepTimer().powerOffChosen());

    button()->click();  // released
    EXPECT_FALSE(button()->isChecked());
    EXPECT_EQ(label(), "Sleep Timer 0:00:00");
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_FALSE(powerOffItem()->isEnabled());
    EXPECT_FALSE(part<QTimer>(*app, "sleepCountdown")->isActive());
    EXPECT_EQ(powerOffs, 0);
}

TEST_F(SleepTimerInApp, RunningOutStopsTheRadioAndPowersOffOnceAlsoWithoutAStation) {
    for (bool stationOn : {true, false}) {
        SCOPED_TRACE(stationOn);
        powerOffs = 0;
        if (stationOn) app->switchToStopCommand();  // "Выкл.": a station is on
        button()->click();
        powerOffItem()->trigger();
        runOut();
        EXPECT_TRUE(app->exitOrStopShowsExit()) << "the stop command ran";
        EXPECT_EQ(powerOffs, 1);
        EXPECT_FALSE(button()->isChecked());
        EXPECT_FALSE(powerOffItem()->isChecked());
        EXPECT_FALSE(powerOffItem()->isEnabled());
        EXPECT_EQ(slider()->value(), 0);
        EXPECT_EQ(label(), "Sleep Timer 0:00:00");
    }
    // Without the choice the computer stays on.
    button()->click();
    runOut();
    EXPECT_EQ(powerOffs, 1);
}

// ---- Power-off over D-Bus ------------------------------------------------------------------

TEST(PowerOff, AsksLogindOnceAndFallsBackOnlyWhereLogindIsMissing) {
    TestBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no test bus";
    QTemporaryDir dir;
    const QString ran = dir.path() + "/fallback-ran";
    const QStringList fallback{"touch", ran};

    // No logind on the bus: the fallback command runs.
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, "client");
    ASSERT_TRUE(client.isConnected());
    platform::requestPowerOff(client, fallback);
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(ran); }, 5000));
    QFile::remove(ran);

    // No bus at all: the same.
    platform::requestPowerOff(
        QDBusConnection::connectToBus("unix:path=" + dir.path() + "/nobus", "nobus"), fallback);
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(ran); }, 5000));
    QFile::remove(ran);

    // With logind: one interactive call, no fallback.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, "login1");
    Login1StandIn login1;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1", &login1,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));
    platform::requestPowerOff(client, fallback);
    ASSERT_TRUE(spinUntil([&] { return !login1.calls.isEmpty(); }, 5000));
    EXPECT_EQ(login1.calls, QList<bool>{true});
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(ran));
}

}  // namespace
