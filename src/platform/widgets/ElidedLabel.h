#pragma once
// A one-line label whose text, when wider than the label, is drawn cut at the
// right with an ellipsis, so that it never runs under what lies beside it.
// text() keeps the whole text; font, colour (WindowText) and alignment are
// the label's own.
#include <QLabel>

namespace platform::widgets {

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  // The text as drawn: whole when it fits, else cut with an ellipsis.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace platform::widgets
