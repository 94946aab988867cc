/*
 * Scrolls its text to the left on a timer: every 40 ms, Step moves the drawing offset 2 pixels
 * left and repaints. Once the text has fully left the box, it emits EndSequence and restarts at
 * the right edge or the left edge, depending on the alternate setting.
 */
#include "player/queue/ScrollingTitle.h"

#include <QFontMetrics>
#include <QPainter>

namespace player {

ScrollingTitle::ScrollingTitle(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  timer_.setInterval(40);
  connect(&timer_, &QTimer::timeout, this, &ScrollingTitle::Step);
}

void ScrollingTitle::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void ScrollingTitle::start() {
  if (!timer_.isActive()) timer_.start();
}

void ScrollingTitle::stop() { timer_.stop(); }

void ScrollingTitle::Step() {
  const int textWidth = QFontMetrics(font()).horizontalAdvance(text_);
  offset_ -= 2;
  // With text 300 pixels wide, the pass ends when the offset drops below -300.
  if (offset_ < -textWidth) {
    emit EndSequence();
    offset_ = alternate_ == 0 ? width() : 0;
  }
  update();
}

void ScrollingTitle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
  p.setPen(QColor(0xFF, 0xFF, 0x00));
  p.setFont(font());
  p.drawText(QRect(offset_, 0, width() * 4, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace player
