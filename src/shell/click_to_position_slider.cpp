#include "shell/click_to_position_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "shell/gadget_rules.h"

ClickToPositionSlider::ClickToPositionSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

std::optional<int> ClickToPositionSlider::valueAt(QPoint point) const {
    const bool horizontal = orientation() == Qt::Horizontal;
    return gadget::clickedSliderPosition(horizontal ? point.x() : point.y(),
                                         horizontal ? width() : height(), minimum(), maximum());
}

void ClickToPositionSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(e);
        return;
    }
    dragging_ = true;
    const std::optional<int> v = valueAt(e->position().toPoint());
    if (!v) {
        emit endPressed();
        QSlider::mousePressEvent(e);
        return;
    }
    setValue(*v);
    // The standard handling follows, so the thumb can still be dragged: it takes the press
    // as one on the thumb, which now stands at the pointer (a press beside the thumb would
    // page the slider away from where it jumped).
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    if (handle.contains(e->position().toPoint())) {
        QSlider::mousePressEvent(e);
        return;
    }
    const QPointF at = handle.center();
    QMouseEvent onThumb(e->type(), at, mapToGlobal(at), e->button(), e->buttons(), e->modifiers(),
                        e->pointingDevice());
    QSlider::mousePressEvent(&onThumb);
    e->setAccepted(onThumb.isAccepted());
}

void ClickToPositionSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
    QSlider::mouseReleaseEvent(e);
}

void ClickToPositionSlider::paintEvent(QPaintEvent*) {
    // The slider as the style draws it, without the focus rectangle.
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.state &= ~QStyle::State_HasFocus;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks) opt.subControls |= QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}
