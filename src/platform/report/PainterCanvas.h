#pragma once
// A report page drawn with a QPainter (preview, printer): the painter is
// scaled from points to the device's pixels.
#include "platform/report/PageCanvas.h"

class QPainter;

namespace platform::report {

class PainterCanvas : public PageCanvas {
 public:
  // pixelsPerPoint: the device's pixels in a point at the wanted zoom.
  PainterCanvas(QPainter& painter, qreal pixelsPerPoint);
  ~PainterCanvas() override;

  void Fill(const QRectF& rect, const QColor& color) override;
  void Lines(const QList<QLineF>& lines, qreal width) override;
  void Text(const ShapedText& text, const QPointF& topLeft, const QRectF& clip) override;

 private:
  QPainter& painter_;
};

}  // namespace platform::report
