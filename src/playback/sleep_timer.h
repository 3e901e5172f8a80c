#pragma once
// The sleep timer: a countdown of 1 minute to 7 hours set with a slider, started and stopped
// with a switch. At 11 seconds before the end the stream fades out over 10 seconds; at the end
// the radio goes off and, when the user chose so, the computer too. The time left is counted
// from a monotonic deadline, so a busy event loop or a loaded machine never makes it late:
// every tick shows the whole seconds that are left, however long the tick waited.
//
// It knows no window: the application tells it what the user did and shows what it reports.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace sleeptimer {

constexpr int MaxMinutes = 420;          // the slider's range: 0..7 hours
constexpr int FadeStartSeconds = 11;     // the fade begins with this many seconds left
constexpr int FadeMilliseconds = 10000;  // and lasts this long

// The time the slider shows, "h:mm:00": 90 minutes read "1:30:00", 1 minute "0:01:00".
QString sliderTimeText(int minutes);
// The time the countdown shows, "h:mm:ss": 5399 seconds read "1:29:59".
QString countdownText(int seconds);
// The slider's position for the seconds left: whole minutes, rounded up.
int sliderMinutes(int seconds);
// The slider's hint while the pointer is over it, from the pointer's x in the window's client
// area: two minutes a pixel from x = 31 on, at most 7 hours ("Установить таймер на 3 час.
// 20 мин." at x = 131).
QString sliderHint(int clientX);

}  // namespace sleeptimer

class SleepTimer : public QObject {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    explicit SleepTimer(QObject* parent = nullptr);
    void setClock(Clock clock) { clock_ = std::move(clock); }  // tests

    // The slider moved to `minutes`. `byUser`: the user holds it or turns the wheel over it;
    // such a move to 0 only switches the timer off. Moves the timer itself asked for change
    // nothing.
    void onSliderMoved(int minutes, bool byUser);
    // The switch went down (on) or up (off).
    void onSwitchToggled(bool down);
    // The power-off choice was ticked or unticked (it can be only while the timer runs).
    void onPowerOffChosen(bool ticked);
    // Everything back to the off state.
    void reset();

    // One tick of the countdown: what the timer runs at every whole second (tests call it
    // with their own clock).
    void tick();

    bool running() const { return running_; }
    int secondsLeft() const { return secondsLeft_; }
    bool powerOffChosen() const { return powerOff_; }

    // Fires at every whole second of the countdown.
    QTimer sleepCountdown;

signals:
    void remainingShown(const QString& time);  // the text after "Sleep Timer "
    void sliderPositionRequested(int minutes);
    void switchShown(bool on);
    // Whether the power-off choice can be made, and whether it is made.
    void powerOffShown(bool available, bool ticked);
    // Slide the playing stream's own volume to silence over this time; the radio volume the
    // user set stays as it is.
    void fadeOutRequested(int milliseconds);
    // The countdown ran out: first the radio goes off, then the computer when it was chosen.
    void radioOffRequested();
    void powerOffRequested();

private:
    void startCountdown(int seconds);
    void armNextTick();
    void moveSlider(int minutes);
    void runOut();
    qint64 millisecondsLeft() const;

    Clock clock_;
    bool running_ = false;
    bool powerOff_ = false;
    bool faded_ = false;
    bool movingSlider_ = false;  // the slider moves because the countdown asked it to
    int secondsLeft_ = 60;
    int sliderPosition_ = 0;
    qint64 deadline_ = 0;
};
