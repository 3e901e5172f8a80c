#pragma once
// The window's slider class: a QSlider that jumps to the clicked position and tells
// whether the left button is held on it.
#include <QSlider>

class ClickToPositionSlider : public QSlider {
    Q_OBJECT
public:
    explicit ClickToPositionSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    bool dragging() const { return dragging_; }
    // The value a press at `point` (widget coordinates) jumps to.
    int valueAt(QPoint point) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool dragging_ = false;
};
