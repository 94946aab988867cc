#include "platform/widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <tuple>
#include <utility>

namespace platform::widgets {

namespace {
// The rows a text's ink covers, from its baseline: drawn once into a picture,
// since the font metrics leave out marks the shaper stacks above or moves.
// Plain letters are drawn with it, so that lines of different texts stand on
// the same baseline.
std::pair<int, int> InkRows(const QFont& font, const QString& text, int dpi) {
  const QString drawn = text + QStringLiteral(" กAgy");
  const QFontMetrics metrics(font);
  const int margin = metrics.height();
  QImage picture(metrics.horizontalAdvance(drawn) + 2 * margin, 3 * margin, QImage::Format_Alpha8);
  const int dotsPerMeter = qRound(dpi / 0.0254);
  picture.setDotsPerMeterX(dotsPerMeter);
  picture.setDotsPerMeterY(dotsPerMeter);
  picture.fill(0);
  const int baseline = 2 * margin;
  {
    QPainter p(&picture);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(margin, baseline), drawn);
  }
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const uchar* row = picture.constScanLine(y);
    for (int x = 0; x < picture.width(); ++x) {
      if (row[x] != 0) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  if (top < 0) return {-metrics.ascent(), metrics.height()};
  return {top - baseline, bottom - top + 1};
}
}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::SetKeptEnd(const QString& end) {
  keptEnd_ = end;
  update();
}

const ElidedLabel::Fit& ElidedLabel::fit() const {
  const int room = contentsRect().height();
  const int dpi = logicalDpiY();
  const QString key = text() + QChar(0) + font().key() + QChar(0) + QString::number(room) + QChar(0) +
                      QString::number(dpi);
  if (fit_.key == key) return fit_;
  QFont drawn = font();
  auto [top, height] = InkRows(drawn, text(), dpi);
  // Smaller steps until the ink fits (a pixel-sized font is left as it is).
  double size = drawn.pointSizeF();
  while (room > 0 && height > room && size > 1.0) {
    size = std::max(1.0, std::min(size - 0.5, size * room / height));
    drawn.setPointSizeF(size);
    std::tie(top, height) = InkRows(drawn, text(), dpi);
  }
  fit_ = {key, drawn, top, height};
  return fit_;
}

QFont ElidedLabel::shownFont() const { return fit().font; }

QString ElidedLabel::shownText() const {
  const QFontMetrics metrics(shownFont());
  const int width = contentsRect().width();
  const QString whole = text();
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  if (!keptEnd_.isEmpty() && whole.endsWith(keptEnd_) && whole.size() > keptEnd_.size()) {
    const int room = width - metrics.horizontalAdvance(keptEnd_);
    if (room >= metrics.horizontalAdvance(QChar(0x2026)))
      return metrics.elidedText(whole.left(whole.size() - keptEnd_.size()), Qt::ElideRight, room) + keptEnd_;
    // Too narrow even for the kept end with an ellipsis before it: its last
    // characters stay in sight.
    return metrics.elidedText(whole, Qt::ElideLeft, width);
  }
  return metrics.elidedText(whole, Qt::ElideRight, width);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont font = shownFont();
  p.setFont(font);
  p.setPen(palette().color(foregroundRole()));
  const QRect box = contentsRect();
  const QString shown = shownText();
  // The baseline puts the ink in the middle of the label (or at its top or
  // bottom edge as the alignment asks), never outside it.
  const Fit& ink = fit();
  int top = box.top() + (box.height() - ink.inkHeight) / 2;
  if (alignment() & Qt::AlignTop) top = box.top();
  if (alignment() & Qt::AlignBottom) top = box.bottom() + 1 - ink.inkHeight;
  const int baseline = top - ink.inkTop;
  const int advance = QFontMetrics(font).horizontalAdvance(shown);
  int left = box.left();
  if (alignment() & Qt::AlignRight) left = box.right() + 1 - advance;
  if (alignment() & Qt::AlignHCenter) left = box.left() + (box.width() - advance) / 2;
  p.drawText(QPoint(left, baseline), shown);
}

}  // namespace platform::widgets
