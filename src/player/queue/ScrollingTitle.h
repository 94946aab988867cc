#pragma once
// The control bar's scrolling title: the current song's title moving from
// right to left across its box while a song plays. It can be started,
// stopped, shown and hidden; at the end of each pass it reports EndSequence
// and takes the bar's alternating setting (0 or 1: the next pass starts from
// the right edge, or from the left edge of the box).
#include <QString>
#include <QTimer>
#include <QWidget>

namespace player {

class ScrollingTitle : public QWidget {
  Q_OBJECT

 public:
  explicit ScrollingTitle(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void start();  // scrolling on (a running scroll keeps its place)
  void stop();
  bool isScrolling() const { return timer_.isActive(); }
  void SetAlternate(int value) { alternate_ = value; }
  int Alternate() const { return alternate_; }
  // One step of the scroll (the timer calls it; tests may too).
  void Step();

 signals:
  void EndSequence();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString text_;
  QTimer timer_;
  int offset_ = 0;
  int alternate_ = 0;
};

}  // namespace player
