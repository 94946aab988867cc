#pragma once
// The position and level slider: a Qt slider that reports a change of value
// (SlideChange, also while dragged) and the press and release of the mouse on
// it (MouseDown, MouseUp), so a position slider can hold off its updates
// while the user drags it.
#include <QSlider>

namespace platform::widgets {

class Slider : public QSlider {
  Q_OBJECT
 public:
  explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
  bool Dragging() const { return dragging_; }

 signals:
  void SlideChange(int value);
  void MouseDown();
  void MouseUp();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool dragging_ = false;
};

}  // namespace platform::widgets
