#pragma once
// A line of text that moves from right to left across its box while
// started. Each pass ends when the text has left the box; the banner then
// reports EndSequence and starts the next pass from the right edge
// (Alternate 0) or from the left edge of the box (Alternate 1).
#include <QString>
#include <QTimer>
#include <QWidget>

namespace platform::widgets {

class ScrollingBanner : public QWidget {
  Q_OBJECT
 public:
  explicit ScrollingBanner(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return text_; }
  void Start();  // a running banner keeps its place
  void Stop();
  bool Scrolling() const { return timer_.isActive(); }
  void SetAlternate(int value) { alternate_ = value; }
  int Alternate() const { return alternate_; }
  // Pixels per step and milliseconds between steps.
  void SetSpeed(int pixels, int intervalMs);
  // Left edge of the text in the box.
  int TextLeft() const { return left_; }
  // One step (the timer calls it).
  void Step();

 signals:
  void EndSequence();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Restart();

  QString text_;
  QTimer timer_;
  int left_ = 0;
  int stepPixels_ = 2;
  int alternate_ = 0;
};

}  // namespace platform::widgets
