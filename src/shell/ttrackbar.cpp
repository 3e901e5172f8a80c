/*
 * A QSlider whose left press jumps straight to the clicked point rather than stepping, and notes
 * dragging_ until the left button is released.
 */
#include "shell/ttrackbar.h"

#include <QMouseEvent>
#include <QStyle>

tTrackBar::tTrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void tTrackBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        const int span = orientation() == Qt::Horizontal ? width() : height();
        const int pos = orientation() == Qt::Horizontal ? e->position().toPoint().x()
                                                         : e->position().toPoint().y();
        // For vertical sliders, upsideDown puts the maximum at the top. Example: range 0..100,
        // width 200, click at x 50 gives 25. The base handler still runs afterwards.
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), pos, span,
                                                 orientation() == Qt::Vertical));
    }
    QSlider::mousePressEvent(e);
}

void tTrackBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
    QSlider::mouseReleaseEvent(e);
}
