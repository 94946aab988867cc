#pragma once
// Where a report page is drawn: the preview and the printer (through
// QPainter) or the report's own PDF writer. Coordinates are points from the
// top left corner of the page.
#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>

#include "platform/report/TextShaper.h"

namespace platform::report {

class PageCanvas {
 public:
  virtual ~PageCanvas() = default;
  virtual void Fill(const QRectF& rect, const QColor& color) = 0;
  virtual void Lines(const QList<QLineF>& lines, qreal width) = 0;
  // A shaped text with its box's top left corner at topLeft, kept inside clip.
  virtual void Text(const ShapedText& text, const QPointF& topLeft, const QRectF& clip) = 0;
};

}  // namespace platform::report
