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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal PixelsPerPoint() const;

  ReportPages& pages_;
  int page_ = 0;
  qreal zoom_ = 1;
  int drawn_ = 0;
};

}  // namespace platform::report
