#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "manager/library/DialogParts.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/ListGridRows.h"

namespace tunora::test {
namespace {

using platform::widgets::ListGrid;

// A column kept whole follows its widest cell through every change of the
// cells, also after refits that changed none (a resize, a scroll range).
TEST(ColumnFitter, WholeColumnFollowsItsCellsAcrossRefits) {
  ListGrid list;
  list.AddColumn("a", 60);
  list.AddColumn("b", 40);
  list.AddColumn("c", 200);
  list.resize(500, 300);
  manager::parts::FitColumnsToTexts(list, {2});
  platform::widgets::ListGridRows rows(3);
  for (int n = 0; n < 500; ++n) {
    rows.Cell(QString::number(n));
    rows.Cell(QStringLiteral("12"));
    rows.Cell(QStringLiteral("x"));
  }
  list.AddRows(std::move(rows));
  QApplication::processEvents();
  const int narrow = list.columnWidth(1);
  list.resize(520, 320);  // refit with no cell changed
  QApplication::processEvents();
  EXPECT_EQ(list.columnWidth(1), narrow);

  const QString longText = QStringLiteral("รหัสเพลงที่ยาวมาก 1234567890");
  list.SetCellText(250, 2, longText);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.columnWidth(1) > narrow; }, 5000));
  EXPECT_GE(list.columnWidth(1), list.fontMetrics().horizontalAdvance(longText));

  list.SetCellText(250, 2, QStringLiteral("12"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.columnWidth(1) == narrow; }, 5000));

  // Rows added one at a time (a search filling the list): the column widens
  // for a wide cell among them, and keeps that width for narrower ones after.
  list.AddRow({QStringLiteral("501"), QStringLiteral("13"), QStringLiteral("x")});
  list.AddRow({QStringLiteral("502"), longText, QStringLiteral("x")});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list.columnWidth(1) >= list.fontMetrics().horizontalAdvance(longText); }, 5000));
  const int wide = list.columnWidth(1);
  list.InsertRow(0, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("x")});
  QApplication::processEvents();
  EXPECT_EQ(list.columnWidth(1), wide);
  list.RemoveRow(502);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.columnWidth(1) == narrow; }, 5000));
}

}  // namespace
}  // namespace tunora::test
