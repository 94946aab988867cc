#pragma once
// Whether a list shows its headings, and the cells of some columns, whole as
// it draws them: a heading's text within its section's margins, a cell's text
// within the room the list's style leaves it beside the cell's picture and
// tick. What does not fit there is drawn elided ("…").
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/widgets/ListGrid.h"

namespace tunora::test {

// The headings and cells (of the given columns, from 1) the list cuts, named
// with their texts; empty when everything shows whole.
inline QStringList CutTexts(const platform::widgets::ListGrid& list, const QList<int>& wholeColumns) {
  QStringList cut;
  QStyle* style = list.style();
  QHeaderView* header = list.horizontalHeader();
  const int headingMargin = std::max(style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header),
                                     style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
  const QFontMetrics headings(header->font());
  for (int section = 0; section < header->count(); ++section) {
    const QString heading = list.model()->headerData(section, Qt::Horizontal).toString();
    if (list.isColumnHidden(section) || heading.isEmpty()) continue;
    if (headings.horizontalAdvance(heading) + 2 * headingMargin > header->sectionSize(section))
      cut << QStringLiteral("heading %1 (%2 px)").arg(heading).arg(header->sectionSize(section));
  }
  // The cell's option as the view hands it to its delegate.
  struct Delegate : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  } delegate;
  const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  for (int column : wholeColumns)
    for (int row = 0; row < list.ListCount(); ++row) {
      const QModelIndex index = list.model()->index(row, column - 1);
      QStyleOptionViewItem option;
      option.initFrom(&list);
      option.widget = &list;
      option.font = list.font();
      option.fontMetrics = QFontMetrics(list.font());
      option.decorationSize = list.iconSize().isValid()
                                  ? list.iconSize()
                                  : QSize(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list),
                                          style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list));
      option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      option.textElideMode = list.textElideMode();
      option.rect = QRect(0, 0, list.columnWidth(column - 1), list.rowHeight(row));
      delegate.initStyleOption(&option, index);
      const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &list);
      if (QFontMetrics(option.font).horizontalAdvance(option.text) > text.width() - 2 * textMargin)
        cut << QStringLiteral("column %1 row %2 \"%3\" (%4 px)").arg(column).arg(row).arg(option.text).arg(
                   list.columnWidth(column - 1));
    }
  return cut;
}

// Waits for the list to show everything whole (it refits once its rows are
// in), then names whatever it still cuts.
inline void ExpectWhole(const platform::widgets::ListGrid& list, const QList<int>& wholeColumns, const char* name) {
  SCOPED_TRACE(name);
  const bool whole = QTest::qWaitFor([&] { return CutTexts(list, wholeColumns).isEmpty(); }, 5000);
  EXPECT_TRUE(whole) << CutTexts(list, wholeColumns).join(QLatin1Char('\n')).toStdString();
}

}  // namespace tunora::test
