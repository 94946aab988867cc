#pragma once
// One page of a report on the screen at a zoom: drawn in its paint event,
// nothing kept between paints but the shaped texts the pages cache.
#include <QWidget>

namespace platform::report {

class ReportPages;

class ReportPageView : public QWidget {
 public:
  ReportPageView(ReportPages& pages, QWidget* parent = nullptr);

  void Show(int page, qreal zoom);
  int Drawn() const { return drawn_; }
  // The screen's pixels in a point of the page at the zoom shown.
  qreal PixelsPerPoint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ReportPages& pages_;
  int page_ = 0;
  qreal zoom_ = 1;
  int drawn_ = 0;
};

}  // namespace platform::report
