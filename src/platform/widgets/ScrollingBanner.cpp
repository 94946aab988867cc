/*
 * Each timer tick moves the text left by stepPixels_ and repaints it at left_. Once the text's
 * right end passes the box's left edge, Step reports EndSequence and Restart puts the text back.
 * SetText restarts the pass without starting the timer.
 */
#include "platform/widgets/ScrollingBanner.h"

#include <QPainter>

namespace platform::widgets {

ScrollingBanner::ScrollingBanner(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(30);
  connect(&timer_, &QTimer::timeout, this, &ScrollingBanner::Step);
}

void ScrollingBanner::SetText(const QString& text) {
  text_ = text;
  Restart();
}

void ScrollingBanner::Start() {
  if (!timer_.isActive()) timer_.start();
}

void ScrollingBanner::Stop() { timer_.stop(); }

void ScrollingBanner::SetSpeed(int pixels, int intervalMs) {
  stepPixels_ = qMax(1, pixels);
  timer_.setInterval(qMax(1, intervalMs));
}

void ScrollingBanner::Restart() {
  // At alternate 1 the pass starts at the left edge; otherwise at the right edge, just outside the
  // box.
  left_ = alternate_ == 1 ? 0 : width();
  update();
}

void ScrollingBanner::Step() {
  left_ -= stepPixels_;
  // A 100-pixel text ends its pass once left_ falls below -100.
  if (left_ + fontMetrics().horizontalAdvance(text_) < 0) {
    emit EndSequence();
    Restart();
    return;
  }
  update();
}

void ScrollingBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(left_, 0, fontMetrics().horizontalAdvance(text_) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
             text_);
}

}  // namespace platform::widgets
