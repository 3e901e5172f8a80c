/*
 * Runs as one filter on the whole application and looks only at mouse moves, key presses and wheel
 * turns. Mouse moves from anywhere feed track, which keeps the pointer position, the
 * over-this-area flags and the sleep-timer hint up to date; key presses and wheel turns are
 * handled only when their receiver lies in the main window. onWheel turns the widgets' current
 * rectangles into a WheelScene, lets wheelMoves choose the steps and applies them to the sliders.
 * firstDelivery drops the repeated sightings of one event as it travels to parent widgets.
 */
#include "shell/input_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStatusTipEvent>
#include <QWheelEvent>
#include <QWidget>

#include "playback/sleep_timer.h"
#include "shell/click_to_position_slider.h"

namespace gadget {

bool fileDialogOpen() {
    // The title test compares the exact text "Select Directory" against every visible top-level
    // window.
    if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) return true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<QFileDialog*>(w) ||
                               w->windowTitle() == QLatin1String("Select Directory")))
            return true;
    return false;
}

ApplicationInputFilter::ApplicationInputFilter(Scene scene, QObject* parent)
    : QObject(parent), s_(std::move(scene)) {
    setObjectName(QStringLiteral("applicationInputFilter"));
}

// wheelMovingSleepTimer_ is true only inside onWheel's sleep-timer move, so code run by that move
// sees a user change. Absent sliders are skipped.
bool ApplicationInputFilter::sliderByUser() const {
    if (wheelMovingSleepTimer_) return true;
    for (const ClickToPositionSlider* sl :
         {s_.radioVolumeSlider, s_.systemVolumeSlider, s_.sleepTimerSlider, s_.bufferSlider})
        if (sl && sl->dragging()) return true;
    return false;
}

bool ApplicationInputFilter::inMainWindow(QObject* o) const {
    // Non-widget objects, and widgets in other top-level windows, are not the main window's.
    auto* w = qobject_cast<QWidget*>(o);
    return w && s_.window && w->window() == s_.window;
}

QRect ApplicationInputFilter::rectOf(const QWidget* w) const {
    // A missing widget gives an empty rectangle, which neither strictlyInside nor overSlider
    // matches, so its flag stays false.
    if (!w || !s_.window) return {};
    return QRect(w->mapTo(s_.window, QPoint(0, 0)), w->size());
}

bool ApplicationInputFilter::firstDelivery(QEvent* event) {
    // Called only for KeyPress and Wheel events, both input events. The timestamp is checked with
    // the address so that a later event created at a reused address is not taken for a repeat.
    const auto* input = static_cast<const QInputEvent*>(event);
    if (event == lastEvent_ && input->timestamp() == lastTimestamp_) return false;
    lastEvent_ = event;
    lastTimestamp_ = input->timestamp();
    return true;
}

bool ApplicationInputFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Returning false lets every other event through untouched.
    if (type != QEvent::MouseMove && type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    if (!s_.window || fileDialogOpen()) return false;
    if (type == QEvent::MouseMove) {
        // The pointer is tracked wherever it moves, even over other windows; track maps it into
        // the main window's co-ordinates.
        if (watched->isWidgetType())
            track(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    }
    if (!inMainWindow(watched)) return false;
    return type == QEvent::KeyPress ? onKeyPress(watched, event) : onWheel(watched, event);
}

void ApplicationInputFilter::track(QPoint global) {
    const QPoint p = s_.window->mapFromGlobal(global);
    mouse_ = p;
    overBufferSlider_ = strictlyInside(rectOf(s_.bufferSlider), p);
    // Without all three corner buttons the flag keeps its last value.
    if (s_.firstStationButton && s_.lastInFirstRow && s_.firstInLastRow) {
        const QRect first = rectOf(s_.firstStationButton);
        const QRect right = rectOf(s_.lastInFirstRow);
        const QRect bottom = rectOf(s_.firstInLastRow);
        // Spans from the first button's top-left to the right edge of button 4 and the bottom of
        // button 15. Example: first at (10, 20), right at left 200 width 40, bottom at top 100
        // height 30 gives (10, 20) size 230 × 110.
        const QRect buttons(first.topLeft(), QSize(right.left() + right.width() - first.left(),
                                                   bottom.top() + bottom.height() - first.top()));
        overStationButtons_ = strictlyInside(buttons, p);
    }
    if (QSlider* sleep = s_.sleepTimerSlider; sleep && overSlider(rectOf(sleep), p)) {
        const QString hint = sleeptimer::sliderHint(p.x());
        // The hint is set and announced only when it differs from the current one, so moves that
        // keep the same hint send nothing.
        if (sleep->statusTip() != hint) {
            sleep->setProperty("hint", hint);
            sleep->setStatusTip(hint);
            sleep->setToolTip(hint);
            // The hint line follows the new hint at once.
            QStatusTipEvent tip(hint);
            QCoreApplication::sendEvent(sleep, &tip);
        }
    }
    overSystemVolume_ = overSlider(rectOf(s_.systemVolumeSlider), p);
}

bool ApplicationInputFilter::onKeyPress(QObject*, QEvent* event) {
    // While the proxy panel is shown, keys pass untouched and the focus is not tidied.
    if (s_.proxyPanel && s_.proxyPanel->isVisible()) return false;
    if (!firstDelivery(event)) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Runs for every first delivery, before deciding whether the key is swallowed.
    if (s_.tidyFocus) s_.tidyFocus();
    // The plain arrow keys reach no control.
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

bool ApplicationInputFilter::onWheel(QObject* watched, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The sliders move only by the rules below, never by their own wheel handling.
    const bool slider = qobject_cast<QSlider*>(watched) != nullptr;
    // A repeat delivery still keeps the wheel from a slider's own handling.
    if (!firstDelivery(event)) return slider;
    // Tracking the wheel's own position keeps the flags current even when no mouse move came
    // before the turn.
    track(wheel->globalPosition().toPoint());
    const QPoint delta = wheel->angleDelta();
    // A purely horizontal turn uses the x delta.
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    if (d == 0) return slider;

    WheelScene scene;
    scene.cursor = mouse_;
    scene.compact = s_.compact && s_.compact();
    scene.overStationButtons = overStationButtons_;
    scene.overBufferSlider = overBufferSlider_;
    scene.spectrumGroup = rectOf(s_.spectrumGroup);
    scene.spectrumBoxTop = s_.spectrumBox ? s_.spectrumBox->y() : 0;
    scene.radioVolumeSlider = rectOf(s_.radioVolumeSlider);
    scene.systemVolumeSlider = rectOf(s_.systemVolumeSlider);
    scene.sleepTimerSlider = rectOf(s_.sleepTimerSlider);
    scene.systemVolumeEnabled = s_.systemVolumeSlider && s_.systemVolumeSlider->isEnabled();
    scene.wheelStep = s_.wheelStep ? s_.wheelStep() : 1;
    const WheelMoves moves = wheelMoves(scene, wheelTurnsUp(d));
    if (!moves.any()) return slider;

    // QSlider's setValue keeps the value within the slider's range, so steps past an end stop
    // there.
    auto move = [this](QSlider* sl, int by) {
        if (!sl || by == 0) return;
        sl->setValue(sl->value() + by);
        if (s_.tidyFocus) s_.tidyFocus();
    };
    move(s_.radioVolumeSlider, moves.radioVolume);
    move(s_.systemVolumeSlider, moves.systemVolume);
    if (moves.sleepTimer != 0) {
        // Set around the call so sliderByUser reports a user change to anything the move triggers.
        wheelMovingSleepTimer_ = true;
        if (s_.moveSleepTimerByUser) {
            s_.moveSleepTimerByUser(moves.sleepTimer);
            if (s_.tidyFocus) s_.tidyFocus();
        } else {
            move(s_.sleepTimerSlider, moves.sleepTimer);
        }
        wheelMovingSleepTimer_ = false;
    }
    move(s_.bufferSlider, moves.buffer);
    // No control gets the turn that moved a slider.
    return true;
}

}  // namespace gadget
