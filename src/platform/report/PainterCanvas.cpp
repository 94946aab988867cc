#include "platform/report/PainterCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::report {

PainterCanvas::PainterCanvas(QPainter& painter, qreal pixelsPerPoint) : painter_(painter) {
  painter_.save();
  painter_.scale(pixelsPerPoint, pixelsPerPoint);
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::TextAntialiasing);
}

PainterCanvas::~PainterCanvas() { painter_.restore(); }

void PainterCanvas::Fill(const QRectF& rect, const QColor& color) { painter_.fillRect(rect, color); }

void PainterCanvas::Lines(const QList<QLineF>& lines, qreal width) {
  painter_.setPen(QPen(Qt::black, width));
  painter_.drawLines(lines);
}

void PainterCanvas::Text(const ShapedText& text, const QPointF& topLeft, const QRectF& clip) {
  painter_.save();
  // Only a text taller than its cell (a row longer than a page) is cut.
  if (topLeft.y() + text.height > clip.bottom() + 0.01) painter_.setClipRect(clip, Qt::IntersectClip);
  painter_.translate(topLeft);
  painter_.scale(1.0 / TextShaper::kUnitsPerPoint, 1.0 / TextShaper::kUnitsPerPoint);
  painter_.setPen(Qt::black);
  for (const QGlyphRun& run : text.runs) {
    if (!TextShaper::DrawnAsBoxes(run.rawFont())) {
      painter_.drawGlyphRun(QPointF(0, 0), run);
      continue;
    }
    // Boxes for characters no font has: the outlines the PDF draws.
    for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
      painter_.fillPath(TextShaper::GlyphOutline(run, i), Qt::black);
  }
  painter_.restore();
}

}  // namespace platform::report
