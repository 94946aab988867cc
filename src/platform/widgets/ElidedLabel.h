#pragma once
// A one-line label whose text, when wider than the label, is drawn cut with
// an ellipsis, so that it never runs under what lies beside it. A kept end
// (say the song code at the end of a song line) stays whole: the part before
// it is cut instead. The text is placed by its ink, so marks stacked above a
// consonant and vowels below it stay inside the label; when the ink is taller
// than the label the text is drawn smaller. text() keeps the whole text; font,
// colour (WindowText) and alignment are the label's own.
#include <QLabel>

namespace platform::widgets {

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  // The end of the text that is never cut; it applies while text() ends with it.
  void SetKeptEnd(const QString& end);
  // The text as drawn: whole when it fits, else cut with an ellipsis.
  QString shownText() const;
  // The font the text is drawn with: the label's own, or a smaller size of it
  // when the label is too low for the text's ink.
  QFont shownFont() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // The drawn font and the rows its ink covers (top from the baseline,
  // height), worked out once per text, font and label height.
  struct Fit {
    QString key;
    QFont font;
    int inkTop = 0;
    int inkHeight = 0;
  };
  const Fit& fit() const;

  QString keptEnd_;
  mutable Fit fit_;
};

}  // namespace platform::widgets
