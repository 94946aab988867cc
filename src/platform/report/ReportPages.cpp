/*
 * Lays a report out on pages of one size. The constructor derives the fonts, column positions, and
 * title and heading heights. It then builds a row list, in which record numbers are mixed with
 * negative entries for group headings, and Paginate measures every row once and cuts the rows into
 * pages. Paint redraws any page from these, shaping its texts through shaper_, and only the first
 * page carries the title and only the last the footer.
 */
#include "platform/report/ReportPages.h"

#include "platform/report/Report.h"

namespace platform::report {

namespace {

const QColor kHeadingShade(220, 220, 220);
constexpr qreal kRule = 0.5;          // points
constexpr qreal kNumberBand = 21.6;   // room for the page number, points

}  // namespace

ReportPages::ReportPages(const Report& report, const QSizeF& page, const QMarginsF& margins)
    : report_(report), page_(page) {
  const ReportTemplate& layout = report.Layout();
  // A size of zero or less falls back to 10 points.
  const qreal size = layout.fontSize > 0 ? layout.fontSize : 10;
  plain_ = TextShaper::FontAt(layout.font, size, false);
  bold_ = TextShaper::FontAt(layout.font, size, true);
  group_ = TextShaper::FontAt(layout.font, size * 1.1, true);
  titleFont_ = TextShaper::FontAt(layout.font, size * 1.6, true);
  subtitleFont_ = TextShaper::FontAt(layout.font, size * 1.1, false);
  number_ = TextShaper::FontAt(layout.font, 8, false);
  numberBand_ = kNumberBand;
  plainLine_ = TextShaper::LineHeight(plain_);
  groupLine_ = TextShaper::LineHeight(group_);
  const QRectF inside(margins.left(), margins.top(), page.width() - margins.left() - margins.right(),
                      page.height() - margins.top() - margins.bottom());
  // The body leaves a band of numberBand_ points under the table for the page number.
  body_ = inside.adjusted(0, 0, 0, -numberBand_);

  // Column widths are shares of the body width, with negatives counted as 0. Widths 1 and 3 on a
  // 400-point body give 100 and 300; when all are 0, every column gets an equal width.
  qreal shares = 0;
  for (const ReportColumn& c : layout.columns) shares += qMax(0.0, c.width);
  qreal x = body_.left();
  for (const ReportColumn& c : layout.columns) {
    const qreal width = shares > 0 ? body_.width() * qMax(0.0, c.width) / shares : body_.width() / layout.columns.size();
    columns_.append({x, width});
    columnFields_ << report.FieldNumber(c.field);
    x += width;
  }

  const QString title = report.Fill(layout.title);
  const QString subtitle = layout.subtitle.isEmpty() ? QString() : report.Fill(layout.subtitle);
  QString footer = report.Fill(layout.footer);
  // The count is filled in after the formulas, so a formula named count takes the placeholder
  // first.
  footer.replace(QStringLiteral("{count}"), QString::number(report.RecordCount()));
  titleHeight_ = shaper_.Shape(title, titleFont_, body_.width(), Qt::AlignHCenter).height;
  if (!subtitle.isEmpty()) titleHeight_ += shaper_.Shape(subtitle, subtitleFont_, body_.width(), Qt::AlignHCenter).height;
  // This height must match what DrawTitle adds, or the first page's rows would be placed on wrong
  // estimates.
  titleHeight_ += TextShaper::LineHeight(plain_);  // a blank line before the table
  titleText_ = title;
  subtitleText_ = subtitle;
  footerText_ = footer;
  // Tested on the template's footer before filling, so a footer that fills to empty text still
  // takes room.
  footerHeight_ = layout.footer.isEmpty() ? 0 : TextShaper::LineHeight(plain_) + padding_;
  headingHeight_ = 0;
  // The heading row is as tall as its tallest wrapped caption, plus padding above and below.
  for (qsizetype c = 0; c < columns_.size(); ++c)
    headingHeight_ = qMax(headingHeight_, shaper_.Shape(layout.columns[c].caption, bold_, columns_[c].width - 2 * padding_,
                                                        layout.columns[c].align).height);
  headingHeight_ += 2 * padding_;

  // The rows: records in order, a group's heading before its first record.
  const std::vector<int> order = report.SortedOrder();
  const int groupField = report.FieldNumber(layout.groupBy);
  rows_.reserve(order.size());
  QString group;
  bool first = true;
  for (const int record : order) {
    if (!layout.groupBy.isEmpty()) {
      const QString value = report.ValueAt(record, groupField);
      // The first record always opens a group, even when its value is empty.
      if (first || value != group) {
        group = value;
        groups_ << group;
        rows_.push_back(-int(groups_.size()));
      }
    }
    first = false;
    rows_.push_back(record);
  }
  Paginate();
}

qreal ReportPages::MeasureRow(qsizetype row) {
  if (IsGroup(row)) {
    return shaper_.LineCount(GroupText(row), group_, body_.width() - 2 * padding_, Qt::AlignLeft) * groupLine_ +
           2 * padding_;
  }
  const ReportTemplate& layout = report_.Layout();
  // Starting at one line keeps a row of empty cells one line tall.
  int lines = 1;
  for (qsizetype c = 0; c < columns_.size(); ++c) {
    const QString text = report_.ValueAt(rows_[size_t(row)], columnFields_[c]);
    lines = qMax(lines, shaper_.LineCount(text, plain_, columns_[c].width - 2 * padding_, layout.columns[c].align));
  }
  return lines * plainLine_ + 2 * padding_;
}

// The first page starts below the title and heading, later pages below the heading only. A row
// that does not fit opens a new page, unless the page is still empty, so a row taller than a page
// stays alone on its page.
void ReportPages::Paginate() {
  heights_.resize(rows_.size());
  Page page;
  qreal y = body_.top() + titleHeight_ + headingHeight_;
  bool empty = true;
  for (qsizetype r = 0; r < qsizetype(rows_.size()); ++r) {
    const qreal height = MeasureRow(r);
    // The heights are kept so that Paint places rows without measuring them again.
    heights_[r] = float(height);
    if (y + height > body_.bottom() && !empty) {
      page.end = r;
      pages_.push_back(page);
      page = Page{r, r, false};
      y = body_.top() + headingHeight_;
    }
    y += height;
    empty = false;
  }
  page.end = qsizetype(rows_.size());
  // When the footer does not fit under the last row, it gets a page of its own with no rows.
  if (footerHeight_ > 0 && y + footerHeight_ > body_.bottom() && !empty) {
    pages_.push_back(page);
    page = Page{page.end, page.end, false};
  }
  page.footer = footerHeight_ > 0;
  pages_.push_back(page);
}

void ReportPages::DrawText(PageCanvas& canvas, const QString& text, const QFont& font, const QRectF& box,
                           Qt::Alignment align) {
  if (text.isEmpty()) return;
  const ShapedText& shaped = shaper_.Shape(text, font, box.width(), align);
  canvas.Text(shaped, box.topLeft(), box);
}

qreal ReportPages::DrawTitle(PageCanvas& canvas, qreal top) {
  const QRectF line(body_.left(), top, body_.width(), body_.height());
  const ShapedText& title = shaper_.Shape(titleText_, titleFont_, body_.width(), Qt::AlignHCenter);
  const qreal titleHeight = title.height;
  canvas.Text(title, line.topLeft(), line);
  top += titleHeight;
  if (!subtitleText_.isEmpty()) {
    const ShapedText& subtitle = shaper_.Shape(subtitleText_, subtitleFont_, body_.width(), Qt::AlignHCenter);
    const qreal subtitleHeight = subtitle.height;
    canvas.Text(subtitle, QPointF(body_.left(), top), QRectF(body_.left(), top, body_.width(), subtitleHeight));
    top += subtitleHeight;
  }
  return top + TextShaper::LineHeight(plain_);
}

qreal ReportPages::DrawHeading(PageCanvas& canvas, qreal top, QList<QLineF>& rules) {
  const ReportTemplate& layout = report_.Layout();
  canvas.Fill(QRectF(body_.left(), top, body_.width(), headingHeight_), kHeadingShade);
  for (qsizetype c = 0; c < columns_.size(); ++c) {
    const QRectF cell(columns_[c].x + padding_, top + padding_, columns_[c].width - 2 * padding_,
                      headingHeight_ - 2 * padding_);
    DrawText(canvas, layout.columns[c].caption, bold_, cell, layout.columns[c].align);
    rules << QLineF(columns_[c].x, top, columns_[c].x, top + headingHeight_);
  }
  rules << QLineF(body_.right(), top, body_.right(), top + headingHeight_);
  rules << QLineF(body_.left(), top, body_.right(), top);
  return top + headingHeight_;
}

void ReportPages::Paint(int index, PageCanvas& canvas) {
  if (index < 0 || index >= PageCount()) return;
  const Page& page = pages_[size_t(index)];
  const ReportTemplate& layout = report_.Layout();
  qreal y = body_.top();
  if (index == 0) y = DrawTitle(canvas, y);
  QList<QLineF> rules;
  // A footer-only page gets no heading; page 0 always gets one, even with no rows.
  if (page.end > page.first || index == 0) y = DrawHeading(canvas, y, rules);
  for (qsizetype r = page.first; r < page.end; ++r) {
    const qreal height = heights_[size_t(r)];
    rules << QLineF(body_.left(), y, body_.right(), y);
    if (IsGroup(r)) {
      DrawText(canvas, GroupText(r), group_,
               QRectF(body_.left() + padding_, y + padding_, body_.width() - 2 * padding_, height - 2 * padding_),
               Qt::AlignLeft);
      // A group heading spans the whole body width, with only its outer edges ruled.
      rules << QLineF(body_.left(), y, body_.left(), y + height) << QLineF(body_.right(), y, body_.right(), y + height);
    } else {
      for (qsizetype c = 0; c < columns_.size(); ++c) {
        const QRectF cell(columns_[c].x + padding_, y + padding_, columns_[c].width - 2 * padding_, height - 2 * padding_);
        DrawText(canvas, report_.ValueAt(rows_[size_t(r)], columnFields_[c]), plain_, cell, layout.columns[c].align);
        rules << QLineF(columns_[c].x, y, columns_[c].x, y + height);
      }
      rules << QLineF(body_.right(), y, body_.right(), y + height);
    }
    y += height;
  }
  if (!rules.isEmpty()) rules << QLineF(body_.left(), y, body_.right(), y);
  // All rules go to the canvas in one call, after the texts.
  canvas.Lines(rules, kRule);
  if (page.footer) {
    DrawText(canvas, footerText_, plain_, QRectF(body_.left(), y + padding_, body_.width(), footerHeight_), Qt::AlignLeft);
  }
  // Numbered from 1, as "2 / 5", and centred vertically in the band below the body.
  const QString number = QStringLiteral("%1 / %2").arg(index + 1).arg(PageCount());
  const qreal numberHeight = TextShaper::LineHeight(number_);
  DrawText(canvas, number, number_,
           QRectF(body_.left(), body_.bottom() + (numberBand_ - numberHeight) / 2, body_.width(), numberHeight),
           Qt::AlignHCenter);
}

}  // namespace platform::report
