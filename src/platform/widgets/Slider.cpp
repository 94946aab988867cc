/*
 * Forwards every valueChanged as SlideChange and reports the press and release of the mouse around
 * the QSlider's own handling. dragging_ holds from press to release.
 */
#include "platform/widgets/Slider.h"

#include <QMouseEvent>
#include <QStyle>

namespace platform::widgets {

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  connect(this, &QSlider::valueChanged, this, &Slider::SlideChange);
}

void Slider::mousePressEvent(QMouseEvent* event) {
  dragging_ = true;
  emit MouseDown();
  if (event->button() == Qt::LeftButton) {
    // A press on the groove jumps there, as the classic slider did.
    const int span = orientation() == Qt::Horizontal ? width() : height();
    const int at = orientation() == Qt::Horizontal ? event->position().toPoint().x() : event->position().toPoint().y();
    // A vertical slider counts from the bottom, so the flag is turned over for one that is not
    // inverted.
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at, span, invertedAppearance() != (orientation() == Qt::Vertical)));
  }
  QSlider::mousePressEvent(event);
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
  // The base ends its drag first, so MouseUp comes after the last value change.
  QSlider::mouseReleaseEvent(event);
  dragging_ = false;
  emit MouseUp();
}

}  // namespace platform::widgets
