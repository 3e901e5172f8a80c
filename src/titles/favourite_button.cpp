/*
 * An event filter, created as the button's child and so destroyed with it, swaps the button icon
 * between image 0 on leave and image 1 on hover. On a right press it disables copy and opens the
 * popup menu. On every release it queues a call that drops the button's focus and runs
 * focusWindow. The installer also sets the focus policy and mouse tracking before creating the
 * filter.
 */
#include "titles/favourite_button.h"

#include <QEvent>
#include <QMouseEvent>

namespace titles {

namespace {

class FavouriteButtonFilter : public QObject {
public:
    FavouriteButtonFilter(QPushButton* button, FavouriteButtonActions actions)
        : QObject(button), button_(button), actions_(std::move(actions)) {
        // The normal image is set at once, so the button starts in its unhovered look.
        showImage(0);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_) return false;
        switch (event->type()) {
            case QEvent::Enter:
            // With mouse tracking on, moves arrive without a pressed button too, so the hover
            // image is reapplied on each move.
            case QEvent::MouseMove:
                showImage(1);
                break;
            case QEvent::Leave:
                showImage(0);
                break;
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::RightButton) {
                    if (actions_.disableCopy) actions_.disableCopy();
                    if (actions_.popup)
                        actions_.popup->popup(button_->mapToGlobal(me->position().toPoint()));
                    // Returning true consumes the right press, so the button never goes down for
                    // it. Other buttons' presses pass on.
                    return true;
                }
                break;
            }
            case QEvent::MouseButtonRelease:
                // The click itself still reaches the button; the focus goes back to the window.
                QMetaObject::invokeMethod(
                    button_,
                    [b = button_, focus = actions_.focusWindow] {
                        // The call is queued, so it runs after the button has handled the release
                        // and emitted clicked. It captures the pointer and function by value and
                        // does not depend on the filter.
                        b->clearFocus();
                        if (focus) focus();
                    },
                    Qt::QueuedConnection);
                break;
            default:
                break;
        }
        return false;
    }

private:
    void showImage(int index) {
        // Missing images are skipped: with fewer than two icons, hovering leaves the icon as it
        // is.
        if (index < actions_.images.size()) button_->setIcon(actions_.images.at(index));
    }

    QPushButton* button_;
    FavouriteButtonActions actions_;
};

}  // namespace

void InstallFavouriteButtonBehaviour(QPushButton* button, FavouriteButtonActions actions) {
    if (!button) return;
    button->setFocusPolicy(Qt::NoFocus);  // not reachable with the Tab key
    button->setMouseTracking(true);
    button->installEventFilter(new FavouriteButtonFilter(button, std::move(actions)));
}

}  // namespace titles
