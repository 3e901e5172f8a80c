#include "playback/sleep_timer.h"

#include <algorithm>
#include <chrono>

namespace sleeptimer {

namespace {
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
}  // namespace

QString sliderTimeText(int minutes) {
    minutes = std::clamp(minutes, 0, MaxMinutes);
    return QString::number(minutes / 60) + QLatin1Char(':') + twoDigits(minutes % 60) +
           QStringLiteral(":00");
}

QString countdownText(int seconds) {
    seconds = std::max(seconds, 0);
    return QString::number(seconds / 3600 % 24) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) +
           QLatin1Char(':') + twoDigits(seconds % 60);
}

int sliderMinutes(int seconds) {
    return seconds <= 0 ? 0 : (seconds + 59) / 60;
}

QString sliderHint(int clientX) {
    const int minutes = std::clamp(clientX - 31, 0, MaxMinutes / 2) * 2;
    return QStringLiteral("Установить таймер на ") + QString::number(minutes / 60) +
           QStringLiteral(" час. ") + QString::number(minutes % 60) + QStringLiteral(" мин.");
}

}  // namespace sleeptimer

using namespace sleeptimer;

SleepTimer::SleepTimer(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("sleepTimer"));
    clock_ = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    sleepCountdown.setParent(this);
    sleepCountdown.setObjectName(QStringLiteral("sleepCountdown"));
    sleepCountdown.setInterval(1000);
    sleepCountdown.setSingleShot(true);  // each tick is aimed at the next whole second
    sleepCountdown.setTimerType(Qt::PreciseTimer);
    connect(&sleepCountdown, &QTimer::timeout, this, &SleepTimer::tick);
}

void SleepTimer::onSliderMoved(int minutes, bool byUser) {
    sliderPosition_ = minutes;
    if (movingSlider_) return;  // the countdown's own move: it has shown the time already
    if (minutes > 0) {
        emit remainingShown(sliderTimeText(minutes));
        secondsLeft_ = minutes * 60;
        if (running_) startCountdown(secondsLeft_);  // a new time while it runs: from there
        return;
    }
    // A key (not the user's hand) that brings a running timer to 0 ends it like the countdown.
    if (running_ && !byUser) {
        runOut();
        return;
    }
    reset();
}

void SleepTimer::onSwitchToggled(bool down) {
    if (!down) {
        reset();
        moveSlider(0);
        return;
    }
    running_ = true;
    emit switchShown(true);
    const int minutes = sliderMinutes(secondsLeft_);  // with the slider at 0: one minute
    if (minutes != sliderPosition_) {
        emit remainingShown(sliderTimeText(minutes));
        moveSlider(minutes);
    }
    startCountdown(secondsLeft_);
    emit powerOffShown(true, powerOff_);
}

void SleepTimer::onPowerOffChosen(bool ticked) {
    powerOff_ = running_ && ticked;
    emit powerOffShown(running_, powerOff_);
}

void SleepTimer::reset() {
    running_ = false;
    powerOff_ = false;
    faded_ = false;
    sleepCountdown.stop();
    secondsLeft_ = 60;
    emit powerOffShown(false, false);
    emit switchShown(false);
    emit remainingShown(QStringLiteral("0:00:00"));
}

void SleepTimer::tick() {
    if (!running_) return;
    const qint64 left = millisecondsLeft();
    const int seconds = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
    if (seconds == secondsLeft_ && seconds > 0) {  // woke up before the second was over
        armNextTick();
        return;
    }
    secondsLeft_ = seconds;
    emit remainingShown(countdownText(seconds));
    if (!faded_ && seconds > 0 && seconds <= FadeStartSeconds) {
        // Silence one second before the end, also when this tick came late.
        faded_ = true;
        emit fadeOutRequested(static_cast<int>(std::max<qint64>(0, left - 1000)));
    }
    const int minutes = sliderMinutes(seconds);
    if (minutes != sliderPosition_) moveSlider(minutes);
    if (seconds == 0) {
        runOut();
        return;
    }
    armNextTick();
}

void SleepTimer::startCountdown(int seconds) {
    secondsLeft_ = seconds;
    deadline_ = clock_() + qint64(seconds) * 1000;
    faded_ = false;
    armNextTick();
}

void SleepTimer::armNextTick() {
    // The next tick comes when one more whole second is over.
    const qint64 untilNext = millisecondsLeft() - qint64(secondsLeft_ - 1) * 1000;
    sleepCountdown.start(static_cast<int>(std::clamp<qint64>(untilNext, 1, 1000)));
}

void SleepTimer::moveSlider(int minutes) {
    movingSlider_ = true;
    sliderPosition_ = minutes;
    emit sliderPositionRequested(minutes);
    movingSlider_ = false;
}

// The end: the radio goes off; then, when chosen, the timer is reset before the computer is
// powered off; the timer is off in either case.
void SleepTimer::runOut() {
    emit radioOffRequested();
    if (powerOff_) {
        reset();
        emit powerOffRequested();
    }
    reset();
}

qint64 SleepTimer::millisecondsLeft() const {
    return deadline_ - clock_();
}
