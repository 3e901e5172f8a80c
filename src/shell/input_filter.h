#pragma once
// The application-wide input hooks of the main window, as an event filter on the
// application: the plain arrow keys never reach a control while the proxy panel is hidden,
// every key tidies the focus, the pointer is tracked over the window (which slider and
// which buttons it is over, and the sleep-timer slider's hint follows it), and the wheel
// moves the sliders by area wherever the keyboard focus is. All of it rests while one of
// our file or folder dialogs is open.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>

#include "shell/gadget_rules.h"

class QSlider;
class QWidget;
class ClickToPositionSlider;

namespace gadget {

// One of our file or folder dialogs is open (modal, or titled "Select Directory").
bool fileDialogOpen();

class ApplicationInputFilter : public QObject {
    Q_OBJECT
public:
    // The window's parts the hooks look at.
    struct Scene {
        QWidget* window = nullptr;
        QWidget* proxyPanel = nullptr;
        QWidget *firstStationButton = nullptr, *lastInFirstRow = nullptr,
                *firstInLastRow = nullptr;  // buttons 0, 4 and 15: the buttons' rectangle
        QWidget* spectrumGroup = nullptr;
        QWidget* spectrumBox = nullptr;
        ClickToPositionSlider *radioVolumeSlider = nullptr, *systemVolumeSlider = nullptr,
                              *sleepTimerSlider = nullptr, *bufferSlider = nullptr;
        std::function<bool()> compact;    // the compact view is shown
        std::function<int()> wheelStep;   // radio and computer volume per notch
        std::function<void()> tidyFocus;  // after a wheel move and for every key
        // Moves the sleep-timer slider by so many minutes as the user's own move.
        std::function<void(int)> moveSleepTimerByUser;
    };
    explicit ApplicationInputFilter(Scene scene, QObject* parent = nullptr);

    // The pointer as last seen, in the main window's client co-ordinates.
    QPoint mouse() const { return mouse_; }
    bool overBufferSlider() const { return overBufferSlider_; }
    bool overStationButtons() const { return overStationButtons_; }
    bool overSystemVolume() const { return overSystemVolume_; }
    // A slider is being changed by the user: a left button held on one, or the wheel
    // moving the sleep-timer slider.
    bool sliderByUser() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inMainWindow(QObject* o) const;
    QRect rectOf(const QWidget* w) const;  // in the window's client co-ordinates
    void track(QPoint global);
    bool onKeyPress(QObject* watched, QEvent* event);
    bool onWheel(QObject* watched, QEvent* event);
    bool firstDelivery(QEvent* event);

    Scene s_;
    QPoint mouse_;
    bool overBufferSlider_ = false, overStationButtons_ = false, overSystemVolume_ = false;
    bool wheelMovingSleepTimer_ = false;
    // The event last handled: an input event the receiver ignores goes on to its parents,
    // and this filter sees it again for each.
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
};

}  // namespace gadget
