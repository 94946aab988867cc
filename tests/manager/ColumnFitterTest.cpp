#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include "ListTexts.h"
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

// Whole columns kept within the list's width: a wider size takes its room
// from the columns before it, each down to its heading, while the column
// after it keeps its design width past the right edge. A size wider than all
// that room stays whole and the list scrolls sideways to it.
TEST(ColumnFitter, WholeColumnsInViewTakeRoomFromTheColumnsBeforeThem) {
  ListGrid list;
  list.AddColumn(QStringLiteral("ลำดับ"), 45);
  list.AddColumn(QStringLiteral("ชื่อเพลง"), 140);
  list.AddColumn(QStringLiteral("ขนาดไฟล์"), 70);
  list.AddColumn(QString(), 300);
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  manager::parts::FitColumnsToTexts(list, {1, 3}, nullptr, manager::parts::OtherColumns::WholeColumnsInView);
  QHeaderView* header = list.horizontalHeader();
  const auto end = [header](int section) {
    return header->sectionViewportPosition(section) + header->sectionSize(section);
  };
  const int room = list.viewport()->width();
  ASSERT_LT(end(2), room);  // as designed: nothing to give
  EXPECT_EQ(list.columnWidth(1), 140);

  const QString wide = QStringLiteral("ขนาด 123456.78MB.");
  list.AddRow({QStringLiteral("1"), QStringLiteral("ลมหนาวที่บางแสน"), wide, QStringLiteral("/media/a.mp4")});
  const auto fits = [&](const QString& text) {
    return list.columnWidth(2) >= list.fontMetrics().horizontalAdvance(text);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return fits(wide); }, 5000));
  EXPECT_LE(end(2), room);
  EXPECT_LT(list.columnWidth(1), 140);
  EXPECT_EQ(list.columnWidth(3), 300);
  EXPECT_TRUE(CutTexts(list, {1, 3}).isEmpty()) << CutTexts(list, {1, 3}).join('\n').toStdString();

  // Wider than the list: the others stop at their headings.
  const QString wider = wide.repeated(4);
  list.SetCellText(0, 3, wider);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fits(wider); }, 5000));
  EXPECT_GT(end(2), room);
  EXPECT_GE(list.columnWidth(1), header->fontMetrics().horizontalAdvance(QStringLiteral("ชื่อเพลง")));
  EXPECT_TRUE(CutTexts(list, {1, 3}).isEmpty()) << CutTexts(list, {1, 3}).join('\n').toStdString();
}

}  // namespace
}  // namespace tunora::test
