// The sleep timer's wiring: the window's slider, switch and power-off choice to the timer,
// what the timer reports back to the window, and its end: the radio off, the computer off.
#include "app/application.h"
#include "platform/power_off.h"
#include "playback/display_trace.h"

void Application::wireSleepTimer() {
    powerOff = [] {
        traceDisplay("PowerOff", QString());
        platform::requestPowerOff();
    };
    MainWindow* w = window_.get();
    SleepTimer* t = &sleepTimer_;
    QAction* powerOffItem = w->actions().powerOffAtTimerEndAction;
    connect(w, &MainWindow::sleepTimerSliderMoved, t, &SleepTimer::onSliderMoved);
    connect(w, &MainWindow::sleepTimerSwitchClicked, t, &SleepTimer::onSwitchToggled);
    // The switch picture does what its menu item does, which is nothing while it is disabled.
    connect(w, &MainWindow::powerOffSwitchClicked, powerOffItem, &QAction::trigger);
    connect(powerOffItem, &QAction::triggered, t, &SleepTimer::onPowerOffChosen);

    connect(t, &SleepTimer::remainingShown, w, [w](const QString& time) {
        w->showSleepTime(time);
        traceDisplay("sleepTime", time);
    });
    connect(t, &SleepTimer::sliderPositionRequested, w, &MainWindow::setSleepTimerSliderPosition);
    connect(t, &SleepTimer::switchShown, w, &MainWindow::showSleepTimerOn);
    connect(t, &SleepTimer::powerOffShown, w, &MainWindow::showPowerOffSwitch);
    connect(t, &SleepTimer::fadeOutRequested, this,
            [this](int milliseconds) { player_.fadeStreamOut(unsigned(milliseconds)); });
    // The radio goes off through the stop command, when a station is on.
    connect(t, &SleepTimer::radioOffRequested, this, [this] {
        if (!exitOrStopShowsExit()) quitOrStop();
    });
    connect(t, &SleepTimer::powerOffRequested, this, [this] {
        if (powerOff) powerOff();
    });
}
