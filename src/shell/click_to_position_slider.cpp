#include "shell/click_to_position_slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

ClickToPositionSlider::ClickToPositionSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

void ClickToPositionSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        setValue(valueAt(e->position().toPoint()));
    }
    QSlider::mousePressEvent(e);
}

int ClickToPositionSlider::valueAt(QPoint point) const {
    // The handle's middle goes to the pointer, on the groove the style draws and in the
    // direction it draws the values (a vertical slider has its maximum at the top unless
    // its appearance is inverted).
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? handle.width() : handle.height();
    const int first = horizontal ? groove.x() : groove.y();
    const int last = (horizontal ? groove.right() : groove.bottom()) - length + 1;
    const int at = (horizontal ? point.x() : point.y()) - length / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), at - first, last - first,
                                           opt.upsideDown);
}

void ClickToPositionSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
    QSlider::mouseReleaseEvent(e);
}
