/*
 * Shows one report page scaled to the screen's logical DPI times a zoom, repainting it whole
 * through a PainterCanvas on every paint event.
 */
#include "platform/report/ReportPageView.h"

#include <QPainter>

#include "platform/report/PainterCanvas.h"
#include "platform/report/ReportPages.h"

namespace platform::report {

ReportPageView::ReportPageView(ReportPages& pages, QWidget* parent) : QWidget(parent), pages_(pages) {
  // The paint event covers the whole widget in white, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

qreal ReportPageView::PixelsPerPoint() const { return zoom_ * logicalDpiX() / 72.0; }

void ReportPageView::Show(int page, qreal zoom) {
  page_ = page;
  zoom_ = zoom;
  // The widget is fixed to the page's size in points times the pixels per point, so a scroll area
  // can scroll it.
  setFixedSize((pages_.PageSize() * PixelsPerPoint()).toSize());
  update();
}

void ReportPageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  PainterCanvas canvas(painter, PixelsPerPoint());
  pages_.Paint(page_, canvas);
  // Counts the paints done.
  ++drawn_;
}

}  // namespace platform::report
