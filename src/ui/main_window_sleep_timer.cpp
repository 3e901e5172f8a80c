// The sleep timer's controls: the slider, the switch with its hover glyph, the power-off
// switch with its pictures, cursor and menu.
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "shell/click_to_position_slider.h"
#include "ui/main_window.h"

// Reports slider moves in minutes together with whether the user caused them, and forwards switch
// clicks. Mouse tracking plus the event filter let both switches change their look on hover.
void MainWindow::watchSleepTimerControls() {
    ClickToPositionSlider* slider = sleepTimer_.sleepTimerSlider;
    connect(slider, &QSlider::valueChanged, this, [this, slider](int minutes) {
        // A move counts as the user's while the slider is being dragged or while
        // moveSleepTimerSliderByUser is setting it; setSleepTimerSliderPosition moves it with the
        // flag left false.
        emit sleepTimerSliderMoved(minutes, slider->dragging() || sleepTimer_.sliderByUser);
    });
    connect(sleepTimer_.sleepTimerButton, &QToolButton::clicked, this,
            &MainWindow::sleepTimerSwitchClicked);
    sleepTimer_.sleepTimerButton->setMouseTracking(true);
    sleepTimer_.powerOffSwitch->setMouseTracking(true);
    for (QWidget* c : {static_cast<QWidget*>(sleepTimer_.sleepTimerButton),
                       static_cast<QWidget*>(sleepTimer_.powerOffSwitch)})
        c->installEventFilter(this);
}

void MainWindow::setSleepTimerSliderPosition(int minutes) {
    sleepTimer_.sleepTimerSlider->setValue(minutes);
}

int MainWindow::sleepTimerSliderPosition() const {
    return sleepTimer_.sleepTimerSlider->value();
}

void MainWindow::moveSleepTimerSliderByUser(int minutes) {
    // The flag is raised only around setValue, whose valueChanged reaches the lambda directly
    // inside that call; setting the current value again emits nothing.
    sleepTimer_.sliderByUser = true;
    sleepTimer_.sleepTimerSlider->setValue(minutes);
    sleepTimer_.sliderByUser = false;
}

void MainWindow::showSleepTimerOn(bool on) {
    QToolButton* b = sleepTimer_.sleepTimerButton;
    b->setChecked(on);
    // Index 0 is the off icon and 1 the on icon; index 2 is the hover look used by
    // sleepTimerEvent.
    b->setIcon(pictures_.sleepTimerButtonIcons.value(on ? 1 : 0));
}

void MainWindow::showPowerOffSwitch(bool available, bool ticked) {
    // Kept so sleepTimerEvent leaves a ticked picture alone when the pointer passes over it.
    sleepTimer_.powerOffTicked = ticked;
    QLabel* s = sleepTimer_.powerOffSwitch;
    s->setPixmap(pictures_.powerOffSwitchPictures.value(ticked ? 1 : 0).pixmap(11, 11));
    if (available)
        s->setCursor(Qt::PointingHandCursor);
    else
        s->unsetCursor();
    QAction* item = actions_.powerOffAtTimerEndAction;
    // The menu item mirrors the switch: disabled when not available, checked when ticked.
    item->setEnabled(available);
    item->setChecked(ticked);
}

bool MainWindow::sleepTimerEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == sleepTimer_.sleepTimerButton) {
        // While the switch is up it lights up under the pointer.
        QToolButton* b = sleepTimer_.sleepTimerButton;
        // A checked switch keeps its on icon; hover changes only an unchecked one.
        if ((type == QEvent::MouseMove || type == QEvent::Enter) && !b->isChecked())
            b->setIcon(pictures_.sleepTimerButtonIcons.value(2));
        else if (type == QEvent::Leave && !b->isChecked())
            b->setIcon(pictures_.sleepTimerButtonIcons.value(0));
        return false;
    }
    QLabel* s = sleepTimer_.powerOffSwitch;
    if ((type == QEvent::MouseMove || type == QEvent::Enter) && !sleepTimer_.powerOffTicked) {
        s->setPixmap(pictures_.powerOffSwitchPictures.value(2).pixmap(11, 11));
    } else if (type == QEvent::Leave && !sleepTimer_.powerOffTicked) {
        s->setPixmap(pictures_.powerOffSwitchPictures.value(0).pixmap(11, 11));
    } else if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press opens the main menu at the pointer with copy-title disabled and is
        // consumed.
        if (mouse->button() == Qt::RightButton) {
            setCopyTitleEnabled(false);
            popupMainMenu(mouse->globalPosition().toPoint());
            return true;
        }
    } else if (type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The signal fires only when the left button is released still inside the picture, so
        // sliding off before release cancels it; every release is consumed.
        if (mouse->button() == Qt::LeftButton && s->rect().contains(mouse->position().toPoint()))
            emit powerOffSwitchClicked();
        return true;
    }
    return false;
}
