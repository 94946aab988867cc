#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <malloc.h>

#include "platform/widgets/ListGrid.h"
#include "platform/widgets/ListGridRows.h"

using platform::widgets::ListGrid;

namespace {

QPixmap Solid(const QColor& colour, int w = 16, int h = 16) {
  QPixmap p(w, h);
  p.fill(colour);
  return p;
}

// Saves what a user sees when TUNORA_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) w.grab().save(QDir(dir).filePath(name));
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(image.pixelColor(x, y))) ++n;
  return n;
}

TEST(ListGrid, CellsStayListsAndOnlyFileRowsSplitOnSemicolon) {
  ListGrid grid;
  grid.AddColumn(QStringLiteral("N"));
  grid.AddColumn(QStringLiteral("ชื่อเพลง"));
  grid.AddColumn(QStringLiteral("ศิลปิน"));
  EXPECT_EQ(grid.AddRow({QStringLiteral("0001"), QStringLiteral("รัก;คุณ"), QStringLiteral("ก")}), 0);
  EXPECT_EQ(grid.AddItem(QStringLiteral("0002;เพลง;ข")), 1);
  EXPECT_EQ(grid.ListCount(), 2);
  EXPECT_EQ(grid.CellText(0, 2), QStringLiteral("รัก;คุณ"));  // no shift of later cells
  EXPECT_EQ(grid.CellText(0, 3), QStringLiteral("ก"));
  EXPECT_EQ(grid.CellText(1, 2), QStringLiteral("เพลง"));
  EXPECT_EQ(grid.RowText(1), QStringLiteral("0002;เพลง;ข"));
  EXPECT_EQ(grid.CellText(5, 1), QString());
  EXPECT_EQ(grid.CellText(0, 0), QString());

  grid.SetCellText(1, 5, QStringLiteral("x"));
  EXPECT_EQ(grid.RowCells(1), (QStringList{"0002", "เพลง", "ข", "", "x"}));
  grid.SetRowText(0, QStringLiteral("0001;a;b"));
  EXPECT_EQ(grid.RowCells(0), (QStringList{"0001", "a", "b"}));
  grid.InsertItem(0, QStringLiteral("top;row"));
  grid.MoveRow(0, 2);
  EXPECT_EQ(grid.CellText(2, 1), QStringLiteral("top"));
  grid.RemoveRow(2);
  EXPECT_EQ(grid.ListCount(), 2);
  grid.RemoveRow(7);  // out of range: nothing
  EXPECT_EQ(grid.ListCount(), 2);
  grid.Clear();
  EXPECT_EQ(grid.ListCount(), 0);
}

TEST(ListGrid, AListClearedAndFilledAgainShowsOnlyItsNewRows) {
  ListGrid grid;
  grid.AddColumn(QStringLiteral("N"));
  for (int i = 0; i < 50; ++i) grid.AddRow({QStringLiteral("old %1").arg(i)});
  QApplication::processEvents();
  grid.Clear();
  grid.AddRow({QStringLiteral("new 0")});
  grid.AddRow({QStringLiteral("new 1"), QStringLiteral("b")});
  EXPECT_EQ(grid.ListCount(), 2);
  EXPECT_EQ(grid.RowCells(1), (QStringList{"new 1", "b"}));
  grid.RemoveRow(0);
  EXPECT_EQ(grid.RowCells(0)[0], "new 1");
  QApplication::processEvents();
  EXPECT_EQ(grid.ListCount(), 1);
  // Cleared twice before any fill, then filled with more rows than it had.
  grid.Clear();
  grid.Clear();
  for (int i = 0; i < 80; ++i) grid.AddRow({QString::number(i)});
  QApplication::processEvents();
  ASSERT_EQ(grid.ListCount(), 80);
  EXPECT_EQ(grid.CellText(79, 1), "79");
  grid.Clear();
  QApplication::processEvents();
  EXPECT_EQ(grid.ListCount(), 0);
}

TEST(ListGrid, HundredThousandRowsWithoutLimit) {
  ListGrid grid;
  grid.AddColumn(QStringLiteral("N"));
  grid.AddColumn(QStringLiteral("Title"));
  for (int i = 0; i < 100000; ++i) grid.AddRow({QString::number(i), QStringLiteral("เพลง %1").arg(i)});
  QApplication::processEvents();
  EXPECT_EQ(grid.ListCount(), 100000);
  EXPECT_EQ(grid.model()->rowCount(), 100000);
  grid.SetSelectedRow(99999);
  EXPECT_EQ(grid.SelectedRow(), 99999);
  EXPECT_EQ(grid.CellText(40000, 1), QStringLiteral("40000"));
  // A row appended and selected before the event loop turns is selectable.
  grid.AddRow({QStringLiteral("100000"), QStringLiteral("last")});
  grid.SetSelectedRow(100000);
  EXPECT_EQ(grid.SelectedRow(), 100000);
}

TEST(ListGrid, PicturesTicksAndSelection) {
  ListGrid grid;
  grid.SetImage(4, Solid(Qt::green));
  grid.SetImage(5, Solid(Qt::red));
  grid.SetCheckBoxes(true);
  for (int i = 0; i < 3; ++i) grid.AddRow({QString::number(i), QStringLiteral("a")});
  grid.SetCellPicture(1, 2, 5);
  EXPECT_EQ(grid.CellPicture(1, 2), 5);
  EXPECT_EQ(grid.CellPicture(0, 2), -1);
  QApplication::processEvents();
  EXPECT_FALSE(grid.model()->index(1, 1).data(Qt::DecorationRole).value<QPixmap>().isNull());
  EXPECT_TRUE(grid.model()->index(0, 1).data(Qt::DecorationRole).isNull());

  QSignalSpy checks(&grid, &ListGrid::CheckClick);
  EXPECT_EQ(grid.CellCheck(2), 0);
  grid.model()->setData(grid.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);  // the user's click
  EXPECT_EQ(grid.CellCheck(2), 1);
  ASSERT_EQ(checks.size(), 1);
  EXPECT_EQ(checks.at(0).at(0).toInt(), 2);
  grid.SetCellCheck(2, 0);
  EXPECT_EQ(grid.CellCheck(2), 0);

  EXPECT_EQ(grid.SelectedRow(), -1);
  grid.SetSelectedRow(1);
  EXPECT_EQ(grid.SelectedRow(), 1);
  EXPECT_EQ(grid.CurrentRow(), 1);
  grid.SetSelectedRow(-1);
  EXPECT_EQ(grid.SelectedRow(), -1);
}

TEST(ListGrid, KeyUpIgnoresAutoRepeat) {
  ListGrid grid;
  QSignalSpy keys(&grid, &ListGrid::KeyUp);
  QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(&grid, &repeated);
  EXPECT_EQ(keys.size(), 0);
  QKeyEvent released(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&grid, &released);
  EXPECT_EQ(keys.size(), 1);
}

// A drop event reaches the grid as Qt's drag manager delivers it; a test has
// no drag manager, so it hands the event over directly.
struct DropTarget : ListGrid {
  void Deliver(QDropEvent* event) { dropEvent(event); }
};

TEST(ListGrid, RowDraggedToAnotherGridReportsSourceRowAndTarget) {
  ListGrid results;
  DropTarget queue;
  results.SetDragRows(true);
  queue.SetDragRows(true);
  queue.resize(300, 200);
  for (int i = 0; i < 3; ++i) results.AddRow({QStringLiteral("r%1").arg(i), QStringLiteral("ผล")});
  for (int i = 0; i < 3; ++i) queue.AddRow({QStringLiteral("q%1").arg(i)});
  QApplication::processEvents();
  // The queue owner inserts the dropped row where it fell.
  QObject::connect(&queue, &ListGrid::DropList, [&](ListGrid* source, int row, int target) {
    queue.InsertRow(target, source->RowCells(row));
  });
  QSignalSpy drops(&queue, &ListGrid::DropList);

  const QPoint onRow1(10, queue.rowViewportPosition(1) + 2);
  std::unique_ptr<QMimeData> mime(results.DragData(2));
  QDropEvent drop(onRow1, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  queue.Deliver(&drop);
  ASSERT_EQ(drops.size(), 1);
  EXPECT_EQ(drops.at(0).at(0).value<ListGrid*>(), &results);
  EXPECT_EQ(drops.at(0).at(1).toInt(), 2);
  EXPECT_EQ(drops.at(0).at(2).toInt(), 1);
  EXPECT_EQ(queue.RowCells(1), (QStringList{"r2", "ผล"}));
  EXPECT_EQ(queue.LastDropPoint(), onRow1);

  // Below the last row the target is the end of the list.
  std::unique_ptr<QMimeData> again(results.DragData(0));
  QDropEvent below(QPoint(10, 190), Qt::CopyAction, again.get(), Qt::LeftButton, Qt::NoModifier);
  queue.Deliver(&below);
  EXPECT_EQ(drops.at(1).at(2).toInt(), 4);

  // Text dragged from another program is not a row.
  QMimeData text;
  text.setText(QStringLiteral("0001;x"));
  QDropEvent foreign(onRow1, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  queue.Deliver(&foreign);
  EXPECT_EQ(drops.size(), 2);
}

TEST(ListGrid, ShowsThaiRowsColoursAndBackgroundPicture) {
  ListGrid grid;
  grid.resize(420, 220);
  grid.setFont(QFont(QStringLiteral("Loma"), 14));
  grid.AddColumn(QStringLiteral("รหัส"), 70);
  grid.AddColumn(QStringLiteral("ชื่อเพลง"), 200);
  grid.AddColumn(QStringLiteral("ศิลปิน"));
  grid.SetForeColor(QColor(0, 0, 255));
  grid.SetHeaderForeColor(QColor(200, 0, 0));
  grid.AddRow({QStringLiteral("0001"), QStringLiteral("ใจกลางความเหงา"), QStringLiteral("ก้อง")});
  grid.AddRow({QStringLiteral("0002"), QStringLiteral("คิดถึงเธอทุกที"), QStringLiteral("เบิร์ด")});
  grid.AddRow({QStringLiteral("0003"), QStringLiteral("ฝนตกไหม"), QStringLiteral("ทรี แมน ดาวน์")});
  grid.SetImage(4, Solid(QColor(0, 160, 0), 12, 12));
  grid.SetCellPicture(0, 1, 4);
  grid.SetBackColor(QColor(255, 255, 200));
  QApplication::processEvents();

  QImage plain = grid.grab().toImage();
  const QRect rows(grid.viewport()->geometry());
  const int header = grid.horizontalHeader()->height();
  EXPECT_GT(CountPixels(plain, QRect(0, header, 400, 3 * grid.rowHeight(0)),
                        [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }),
            30);  // row text in the text colour
  EXPECT_GT(CountPixels(plain, QRect(0, 0, 400, header - 1),
                        [](QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; }),
            10);  // heading text in the heading colour
  EXPECT_EQ(plain.pixelColor(rows.left() + 300, rows.bottom() - 5), QColor(255, 255, 200));
  SaveShot(grid, QStringLiteral("listgrid-colour.png"));

  // A background picture shows behind the rows (gradient of browns).
  QImage picture(200, 100, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 200, 0);
  gradient.setColorAt(0, QColor(120, 60, 20));
  gradient.setColorAt(1, QColor(240, 200, 120));
  painter.fillRect(picture.rect(), gradient);
  painter.end();
  grid.SetBackgroundPicture(QPixmap::fromImage(picture));
  QApplication::processEvents();
  const QImage shown = grid.grab().toImage();
  const QColor below = shown.pixelColor(rows.left() + 300, rows.bottom() - 5);
  EXPECT_GT(below.red(), below.blue() + 40) << below.name().toStdString();
  SaveShot(grid, QStringLiteral("listgrid-picture.png"));

  grid.SetBackgroundPicture({});
  QApplication::processEvents();
  EXPECT_EQ(grid.grab().toImage().pixelColor(rows.left() + 300, rows.bottom() - 5), QColor(255, 255, 200));
}

}  // namespace

namespace {

TEST(ListGrid, MouseSelectsRowsAndTicksColumnOne) {
  ListGrid grid;
  grid.resize(300, 200);
  grid.SetCheckBoxes(true);
  grid.AddColumn(QStringLiteral("เลือก"), 120);
  grid.AddColumn(QStringLiteral("ชื่อ"));
  for (int i = 0; i < 4; ++i) grid.AddRow({QStringLiteral("%1").arg(i), QStringLiteral("เพลง %1").arg(i)});
  grid.show();
  QApplication::processEvents();
  QSignalSpy clicks(&grid, &ListGrid::Click);
  QSignalSpy itemClicks(&grid, &ListGrid::ItemClick);
  QSignalSpy changes(&grid, &ListGrid::Change);
  QSignalSpy itemDouble(&grid, &ListGrid::ItemDblClick);
  QSignalSpy ticks(&grid, &ListGrid::CheckClick);

  const QRect name = grid.visualRect(grid.model()->index(2, 1));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
  EXPECT_EQ(grid.SelectedRow(), 2);
  EXPECT_EQ(clicks.size(), 1);
  ASSERT_EQ(itemClicks.size(), 1);
  EXPECT_EQ(itemClicks.at(0).at(0).toInt(), 2);
  EXPECT_EQ(itemClicks.at(0).at(1).toInt(), 2);  // the name column, counted from 1
  EXPECT_GE(changes.size(), 1);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
  ASSERT_EQ(itemDouble.size(), 1);
  EXPECT_EQ(itemDouble.at(0).at(0).toInt(), 2);

  // The tick box sits at the left of column 1.
  const QRect first = grid.visualRect(grid.model()->index(1, 0));
  for (int x = first.left() + 2; x < first.left() + 30 && ticks.isEmpty(); x += 3) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, first.center().y()));
  }
  ASSERT_EQ(ticks.size(), 1);
  EXPECT_EQ(ticks.at(0).at(0).toInt(), 1);
  EXPECT_EQ(grid.CellCheck(1), 1);
}

}  // namespace

namespace {

// The same rows, once as lists of cells and once made in one block.
platform::widgets::ListGridRows BlockOf(const QList<QStringList>& rows, int columns) {
  platform::widgets::ListGridRows block(columns);
  for (const QStringList& cells : rows)
    for (const QString& cell : cells) block.Cell(cell);
  return block;
}

}  // namespace

TEST(ListGrid, RowsOfABlockReadShowSortAndChangeAsRowsOfLists) {
  const QList<QStringList> rows{{"", "10002", QStringLiteral("ลม;หนาว"), "b"},
                                {"", "10001", "First", ""},
                                {"", "10003", QStringLiteral("ก"), "c"}};
  ListGrid lists, block;
  for (ListGrid* grid : {&lists, &block}) {
    grid->AddColumn("a");
    grid->AddColumn("b");
    grid->AddColumn("c");
    grid->AddColumn("d");
    grid->AddRow({"before", "x", "y", "z"});
  }
  for (const QStringList& cells : rows) lists.AddRow(cells);
  EXPECT_EQ(block.AddRows(BlockOf(rows, 4)), 1);
  QApplication::processEvents();  // announced to the view
  const auto same = [&](const char* step) {
    ASSERT_EQ(block.ListCount(), lists.ListCount()) << step;
    for (int r = 0; r < lists.ListCount(); ++r) {
      EXPECT_EQ(block.RowCells(r), lists.RowCells(r)) << step << " row " << r;
      EXPECT_EQ(block.RowText(r), lists.RowText(r)) << step;
      for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(block.CellText(r, c), lists.CellText(r, c)) << step;
        EXPECT_EQ(block.CellTextView(r, c), lists.CellText(r, c)) << step;
        EXPECT_EQ(lists.CellTextView(r, c), lists.CellText(r, c)) << step;
        EXPECT_EQ(block.model()->index(r, c).data(), lists.model()->index(r, c).data()) << step;
      }
    }
  };
  same("filled");
  for (ListGrid* grid : {&lists, &block}) {
    grid->SetCellText(2, 3, "set");
    grid->SetCellPicture(3, 1, 4);
    grid->SortByColumn(3, true);
    grid->RemoveRow(0);
    grid->SetRowCells(0, {"whole", "row"});
  }
  same("changed");
  block.Clear();
  lists.Clear();
  block.AddRows(BlockOf({{"1", "2"}}, 2));
  lists.AddRow({"1", "2"});
  same("filled again");
}

TEST(ListGridRows, TextsReadAsFromUtf8AndCellsRepeatedFromTheBlock) {
  // Thai, a byte-order mark, a cut sequence and a stray byte read as QString::fromUtf8 reads them.
  const QByteArray texts[] = {QByteArray("ลมหนาว"), QByteArray("\xEF\xBB\xBFx"), QByteArray("a\xE0\xB8"),
                              QByteArray("\xFFz"), QByteArray()};
  platform::widgets::ListGridRows block(2);
  for (const QByteArray& text : texts) {
    block.PutUtf8(text);
    block.EndCell();
    // The cell just made, repeated (and the block grown) from itself.
    block.Put(u"<");
    block.Put(block.LastCell());
    block.SetPicture(1, 7);
    block.EndCell();
  }
  ASSERT_EQ(block.Rows(), 5);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(block.CellView(r, 0).toString(), QString::fromUtf8(texts[r])) << r;
    EXPECT_EQ(block.CellView(r, 1).toString(), "<" + QString::fromUtf8(texts[r])) << r;
    EXPECT_EQ(block.Picture(r, 0), -1);
    EXPECT_EQ(block.Picture(r, 1), 7);
  }
  // A cell cut down in place keeps the part asked for.
  block.PutUtf8("  trimmed ");
  block.KeepOfCell(2, 7);
  block.EndCell();
  EXPECT_EQ(block.LastCell().toString(), "trimmed");
}

namespace {

ListGrid* WideList(QWidget& window) {
  auto* grid = new ListGrid(&window);
  for (int c = 1; c <= 4; ++c) grid->AddColumn(QStringLiteral("คอลัมน์ %1").arg(c), 150);
  for (int r = 0; r < 5; ++r) grid->AddRow({"a", "b", "c", "d"});
  grid->setGeometry(0, 0, 320, 200);
  window.resize(320, 200);
  window.show();
  QApplication::processEvents();
  return grid;
}

// The list selects whole rows: bringing a row into view scrolls sideways
// only to a column of which nothing shows, never for a column partly shown
// (a click there leaves the headings where they were).
TEST(ListGrid, BringingARowIntoViewKeepsTheListSidewaysWhenItsColumnShowsInPart) {
  QWidget window;
  ListGrid* grid = WideList(window);
  QScrollBar* sideways = grid->horizontalScrollBar();
  ASSERT_GT(sideways->maximum(), 0);
  ASSERT_LT(grid->columnViewportPosition(2), grid->viewport()->width());  // column 3 shows in part
  grid->scrollTo(grid->model()->index(3, 2));
  EXPECT_EQ(sideways->value(), 0);
  grid->scrollTo(grid->model()->index(3, 3));  // column 4 does not show at all
  EXPECT_GT(sideways->value(), 0);
}

// Room kept at the heading row's right end: the headings end short of it and
// the list scrolls so much further that its last heading reaches that end.
TEST(ListGrid, HeadingEndRoomKeepsHeadingsClearOfItAndLetsTheLastOneShow) {
  QWidget window;
  ListGrid* grid = WideList(window);
  QScrollBar* sideways = grid->horizontalScrollBar();
  const int plainMaximum = sideways->maximum();
  grid->SetHeadingEndRoom(70);
  QApplication::processEvents();
  QHeaderView* header = grid->horizontalHeader();
  EXPECT_EQ(header->width(), grid->viewport()->width() - 70);
  EXPECT_EQ(grid->HeadingEndRect().left(), header->geometry().right() + 1);
  EXPECT_EQ(grid->HeadingEndRect().width(), 70);
  EXPECT_EQ(sideways->maximum(), plainMaximum + 70);
  sideways->setValue(sideways->maximum());
  EXPECT_EQ(header->sectionViewportPosition(3) + header->sectionSize(3), header->width());
  // Resized, it keeps the room.
  grid->resize(400, 200);
  QApplication::processEvents();
  EXPECT_EQ(header->width(), grid->viewport()->width() - 70);
}

// Memory freed while it lives is scribbled over (glibc's M_PERTURB), so that
// text read from a block's memory after the block moved reads as scribble,
// not as the text that lay there.
struct ScribbledFrees {
  ScribbledFrees() { mallopt(M_PERTURB, 0x5A); }
  ~ScribbledFrees() { mallopt(M_PERTURB, 0); }
};

}  // namespace

TEST(ListGridRows, ACellRepeatedFromTheBlockKeepsItsTextWhenTheBlockMoves) {
  ScribbledFrees scribbled;
  // Thai and Latin, 2 kB: the blocks freed on the way (up to 64 kB) are
  // scribbled, and none is big enough to be handed back to the system whole.
  QString seed;
  for (int i = 0; i < 1000; ++i) seed += QChar(i % 2 ? char16_t(u'ก' + i % 40) : char16_t(u'a' + i % 26));
  platform::widgets::ListGridRows block(1);
  block.Cell(seed);
  int moves = 0;
  for (int i = 0; i < 40; ++i) {
    const char16_t* before = block.CellView(0, 0).utf16();
    block.Put(block.LastCell());
    block.EndCell();
    if (block.CellView(0, 0).utf16() != before) ++moves;
  }
  ASSERT_GT(moves, 0) << "the block never moved: nothing was repeated across a move";
  ASSERT_EQ(block.Rows(), 41);
  for (int r = 0; r < block.Rows(); ++r) ASSERT_EQ(block.CellView(r, 0), QStringView(seed)) << "row " << r;
}
