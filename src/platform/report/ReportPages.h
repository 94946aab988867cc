#pragma once
// A report laid out on pages of a size: the title and subtitle at the top
// of the first page, a table of the records in the report's order with its
// heading row at the top of every page, a heading line before each group,
// the footer after the last row, and "page / pages" at the foot of each
// page. Laying out measures every row once and keeps only its height; a
// page is shaped and drawn when it is asked for.
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QStringList>
#include <vector>

#include "platform/report/PageCanvas.h"
#include "platform/report/TextShaper.h"

namespace platform::report {

class Report;

class ReportPages {
 public:
  // The page's size and margins in points.
  ReportPages(const Report& report, const QSizeF& page, const QMarginsF& margins);

  // The margins reports are printed with, in millimetres.
  static QMarginsF Margins() { return QMarginsF(12, 12, 12, 12); }

  int PageCount() const { return int(pages_.size()); }
  QSizeF PageSize() const { return page_; }
  // Draws a page (0 is the first).
  void Paint(int page, PageCanvas& canvas);

 private:
  struct Page {
    qsizetype first = 0;  // the first row
    qsizetype end = 0;    // after the last row
    bool footer = false;
  };
  struct Column {
    qreal x = 0;
    qreal width = 0;
  };
  bool IsGroup(qsizetype row) const { return rows_[row] < 0; }
  QString GroupText(qsizetype row) const { return groups_[-rows_[row] - 1]; }
  qreal MeasureRow(qsizetype row);
  void Paginate();
  qreal DrawTitle(PageCanvas& canvas, qreal top);
  qreal DrawHeading(PageCanvas& canvas, qreal top, QList<QLineF>& rules);
  void DrawText(PageCanvas& canvas, const QString& text, const QFont& font, const QRectF& box, Qt::Alignment align);

  const Report& report_;
  QSizeF page_;
  QRectF body_;          // inside the margins, above the page numbers
  qreal numberBand_ = 0;
  std::vector<int> rows_;  // a record number, or -1 - the group's number
  QStringList groups_;
  std::vector<float> heights_;
  std::vector<Page> pages_;
  QList<Column> columns_;
  QList<int> columnFields_;  // the report's field numbers
  QFont plain_, bold_, group_, titleFont_, subtitleFont_, number_;
  qreal padding_ = 3;
  qreal plainLine_ = 0;  // the height of a line of plain_
  qreal groupLine_ = 0;
  qreal titleHeight_ = 0;
  qreal headingHeight_ = 0;
  qreal footerHeight_ = 0;
  QString titleText_, subtitleText_, footerText_;
  TextShaper shaper_;
};

}  // namespace platform::report
