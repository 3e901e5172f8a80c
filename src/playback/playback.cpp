/*
 * Keeps one PlaybackState per main window, wires that window's station buttons, sliders, timers,
 * menu actions and labels to the free handler functions, and filters their mouse events. pb finds
 * the state in a static map or creates it as a QObject child of the window; the constructor
 * registers it in the map and the destructor removes it. installPlayback must run after the
 * controls exist, and its installed flag makes later calls do nothing. The state also runs the
 * tray animation timer and detaches the GuiLink on destruction or when the application is about to
 * quit. eventFilter chooses its behaviour by which object is watched: station buttons first, then
 * the mute button, the volume numbers, then the title areas.
 */
#include "playback/playback.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>

#include "app/main_window.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/hotkey_x11.h"
#include "stations/station_buttons.h"
#include "titles/player_notification.h"
#include "titles/stream_title.h"

namespace {
// One state per window; reached only on the GUI thread.
QHash<const MainWindow*, PlaybackState*>& states() {
    // A function-local static is built on first use; it holds non-owning pointers, since each
    // state is owned by its window as a child object.
    static QHash<const MainWindow*, PlaybackState*> map;
    return map;
}
}  // namespace

PlaybackState::PlaybackState(MainWindow* f)
    : QObject(f), form(f), link(std::make_shared<GuiLink>(f)) {
    // Registering here is what lets pb find this state; the destructor removes the entry so the
    // map never keeps a deleted state.
    states().insert(f, this);
    // 125 ms per frame gives eight frames a second.
    trayAnimation.setInterval(125);
    connect(&trayAnimation, &QTimer::timeout, this, [this] {
        if (!form->trayIcon || form->trayAnimationFrames.isEmpty()) return;
        // Wraps the index; with 4 frames, 3 becomes 0. The guard above prevents a modulo by zero
        // when there are no frames.
        trayFrame = (trayFrame + 1) % form->trayAnimationFrames.size();
        form->trayIcon->setIcon(form->trayAnimationFrames[trayFrame]);
    });
    // Workers that report after the event loop has ended find no window.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { link->detach(); });
}

PlaybackState::~PlaybackState() {
    // Detaching first means reports that arrive during teardown find no window.
    link->detach();
    hotKey.reset();
    states().remove(form);
}

PlaybackState& pb(MainWindow& f) {
    // value() gives nullptr when absent; the new state registers itself and is deleted with the
    // window as its child.
    if (PlaybackState* s = states().value(&f)) return *s;
    return *new PlaybackState(&f);
}

void startTrayAnimation(MainWindow& f) {
    PlaybackState& s = pb(f);
    // Each start begins again at the first frame.
    s.trayFrame = 0;
    s.trayAnimation.start();
}

void stopTrayAnimation(MainWindow& f) {
    pb(f).trayAnimation.stop();
    // The idle icon is set even if the animation was not running.
    if (f.trayIcon) f.trayIcon->setIcon(f.idleTrayIcon);
}

void installPlayback(MainWindow& f) {
    PlaybackState& s = pb(f);
    // Without this guard every signal would be connected again and each handler would fire once
    // per call.
    if (s.installed) return;
    s.installed = true;
    MainWindow* w = &f;
    // 20 matches the size of the station table; empty slots are skipped.
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = f.stationButtons[static_cast<size_t>(i)];
        if (!b) continue;
        b->setCheckable(true);
        // eventFilter recognises a station button, and its index, by this property.
        b->setProperty("stationIndex", i);
        b->installEventFilter(&s);
        // w and i are captured by value, and &s as context removes the connection when the state
        // goes.
        QObject::connect(b, &QToolButton::clicked, &s, [w, i] { onStationButtonClicked(*w, i); });
    }
    if (f.radioVolumeSlider) {
        // The 0..100 range maps to radioVolume 0..1 below.
        f.radioVolumeSlider->setMaximum(100);
        QObject::connect(f.radioVolumeSlider, &QSlider::valueChanged, &s,
                         [w] { onRadioVolumeSliderChanged(*w); });
    }
    if (f.systemVolumeSlider)
        QObject::connect(f.systemVolumeSlider, &QSlider::valueChanged, &s,
                         [w] { onSystemVolumeSliderChanged(*w); });
    if (f.bufferSlider)
        QObject::connect(f.bufferSlider, &QSlider::valueChanged, &s,
                         [w] { onBufferSliderChanged(*w); });

    // The timers keep the intervals the window gave them.
    auto timer = [&](QTimer* t, void (*handler)(MainWindow&)) {
        if (!t) return;
        QObject::connect(t, &QTimer::timeout, &s, [w, handler] { handler(*w); });
    };
    timer(f.systemVolumePoll, onSystemVolumePollTimeout);
    timer(f.muteBlink, onMuteBlinkTimeout);
    timer(f.fadeStep, onFadeStepTimeout);
    timer(f.playTimeTick, onPlayTimeTickTimeout);
    timer(f.outputReleaseDelay, onOutputReleaseDelayTimeout);
    timer(f.bitrateCheck, onBitrateCheckTimeout);

    auto menu = [&](QAction* a, void (*handler)(MainWindow&)) {
        if (a) QObject::connect(a, &QAction::triggered, &s, [w, handler] { handler(*w); });
    };
    menu(f.toggleMuteAction, toggleMute);
    menu(f.switchTitleEncodingAction, switchTitleEncoding);
    menu(f.switchStationEncodingAction, switchStationEncoding);

    // The casts give the initializer list a single element type; null controls are skipped.
    for (QWidget* c :
         {static_cast<QWidget*>(f.muteButton), static_cast<QWidget*>(f.radioVolumeNumber),
          static_cast<QWidget*>(f.systemVolumeNumber), static_cast<QWidget*>(f.titleText),
          static_cast<QWidget*>(f.stationText)}) {
        if (!c) continue;
        // Mouse tracking delivers MouseMove with no button held, which the hover colours and
        // pictures need.
        c->setMouseTracking(true);
        c->installEventFilter(&s);
    }
    // The box receives its mouse events through its viewport, so the filter goes there.
    if (f.titleBox) f.titleBox->viewport()->installEventFilter(&s);
    // The sleep-timer labels answer the right button like the station label.
    for (QLabel* c : {f.titleViewSleepTime, f.spectrumViewSleepTime})
        if (c) c->installEventFilter(&s);

    // The settings may have set the sliders before the handlers were connected.
    if (f.radioVolumeSlider) f.radioVolume = f.radioVolumeSlider->value() / 100.0f;
    showRadioVolume(f);
    onBufferSliderChanged(f);
}

// Mouse behaviour of the station buttons, the mute button, the volume numbers and the
// title areas.
bool PlaybackState::eventFilter(QObject* watched, QEvent* event) {
    MainWindow& f = *form;
    const QEvent::Type type = event->type();
    // The cast is null for non-mouse events, so left and right are then false.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    const bool left = mouse && mouse->button() == Qt::LeftButton;
    const bool right = mouse && mouse->button() == Qt::RightButton;

    const QVariant station = watched->property("stationIndex");
    if (station.isValid()) {
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            onStationButtonHovered(f, station.toInt());
        else if (type == QEvent::Leave)
            onStationButtonLeft(f, station.toInt());
        // Returning false lets the button still receive the event, so its clicked signal keeps
        // working.
        return false;
    }

    if (watched == f.muteButton) {
        if (type == QEvent::MouseButtonPress) {
            // A press with any button disables copying the title.
            hook::disableCopyTitle(f);
            if (left) {
                f.muteButton->move(f.muteButton->pos() + QPoint(1, 1));
                f.muteButton->setPixmap(f.mutePressedPicture);
                switchMuteState(f);
            }
            // Presses of every button are consumed.
            return true;
        }
        if (type == QEvent::MouseButtonRelease && left) {
            f.muteButton->move(f.muteButton->pos() - QPoint(1, 1));
            f.muteButton->setPixmap(f.muteNormalPicture);
            if (f.muteBlink) {
                // The blink runs only when muted is exactly 1.
                if (f.muted == 1)
                    f.muteBlink->start();
                else
                    f.muteBlink->stop();
            }
            return true;
        }
        if ((type == QEvent::MouseMove || type == QEvent::Enter) && !f.muted &&
            f.muteButton->x() == 6)
            f.muteButton->setPixmap(f.muteHoverPicture);
        if (type == QEvent::Leave && !f.muted) f.muteButton->setPixmap(f.muteNormalPicture);
        return false;
    }

    if (watched == f.radioVolumeNumber || watched == f.systemVolumeNumber) {
        auto* label = static_cast<QLabel*>(watched);
        // The application palette's text colour is the reference: a label moves only between it
        // and ActiveColour, so any other colour is left alone.
        const QColor normal = QApplication::palette().color(QPalette::WindowText);
        auto colour = [label](const QColor& c) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, c);
            label->setPalette(p);
        };
        const QColor now = label->palette().color(QPalette::WindowText);
        if ((type == QEvent::MouseMove || type == QEvent::Enter) && now == normal)
            colour(MainWindow::ActiveColour);
        else if (type == QEvent::Leave && now == MainWindow::ActiveColour)
            colour(normal);
        else if (type == QEvent::MouseButtonPress) {
            hook::disableCopyTitle(f);
            if (left) label->move(label->pos() + QPoint(1, 1));
            return true;
        } else if (type == QEvent::MouseButtonRelease && left) {
            label->move(label->pos() - QPoint(1, 1));
            // The click counts only when the release lands inside the label, so dragging off
            // cancels it.
            if (label->rect().contains(mouse->position().toPoint())) {
                if (label == f.radioVolumeNumber)
                    Label1Click(f);
                else
                    Label2Click(f);
            }
            return true;
        }
        return false;
    }

    // Right button on the title areas and the sleep-timer labels opens the main menu; the
    // copy command is offered only for a title that may be copied.
    const bool memo = f.titleBox && watched == f.titleBox->viewport();
    const bool titleArea = watched == f.titleText || watched == f.stationText ||
                           watched == f.titleViewSleepTime || watched == f.spectrumViewSleepTime ||
                           memo;
    if (titleArea && type == QEvent::MouseButtonPress) {
        // In the title box any non-right press is swallowed; the other title areas pass it on.
        if (memo && !right) return true;  // the left button is cancelled silently
        if (!right) return false;
        const bool excluded = hook::IsExcludedTitle(f);
        bool copy = false;
        // The title text offers copy unless excluded; the title box also needs a station that is
        // not SilenceText and a non-empty title; the station text and sleep-timer labels never
        // offer it.
        if (watched == f.titleText)
            copy = !excluded;
        else if (memo)
            copy = !excluded && f.stationText && f.stationText->text() != MainWindow::SilenceText &&
                   f.titleText && !f.titleText->text().isEmpty();
        if (copy)
            hook::enableCopyTitle(f);
        else
            hook::disableCopyTitle(f);
        if (f.mainMenu) f.mainMenu->popup(mouse->globalPosition().toPoint());
        // Consuming the press keeps the widget from handling the right button itself.
        return true;
    }
    return false;
}
