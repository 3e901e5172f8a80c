#pragma once
// The window's slider class: a QSlider that jumps to the clicked position and tells
// whether the left button is held on it. It draws no focus rectangle.
#include <QSlider>
#include <optional>

class ClickToPositionSlider : public QSlider {
    Q_OBJECT
public:
    explicit ClickToPositionSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    bool dragging() const { return dragging_; }
    // The value a left press at `point` (widget co-ordinates) jumps to: along the slider's
    // axis, the minimum at the left or top end; none for a press
    // 5 pixels or less from the start or 8 or less from the end.
    std::optional<int> valueAt(QPoint point) const;

signals:
    // A left press near an end: it does not jump the slider.
    void endPressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool dragging_ = false;
};
