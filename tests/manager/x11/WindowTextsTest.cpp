// The manager's fixed-size windows at the list font sizes a user may pick:
// the main window's song and album lists, the relocation dialog's list and
// the import window's captions show their texts whole, the rest of the design
// where it was. Pictures of the screen are saved, named with the font size and
// the screen's size, when TUNORA_SCREENSHOT_DIR names a folder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ListTexts.h"
#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/mConfig.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmAlbumChangDrive.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace tunora::test {
namespace {

using platform::window::TwipsRect;

// Where a list draws a heading's text, in the list's coordinates: centred in
// its section unless the list sets it elsewhere, within the heading margins.
QRect HeadingText(const platform::widgets::ListGrid& list, int section) {
  QHeaderView* header = list.horizontalHeader();
  const QString text = list.model()->headerData(section, Qt::Horizontal).toString();
  const int width = header->fontMetrics().horizontalAdvance(text);
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int left = header->sectionViewportPosition(section);
  const int size = header->sectionSize(section);
  const Qt::Alignment align(list.model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
  const int x = align & Qt::AlignRight ? left + size - margin - width : left + (size - width) / 2;
  return QRect(header->mapTo(&list, QPoint(x, 0)), QSize(width, header->height()));
}

// Whether a heading's text shows whole: inside the visible heading row and
// clear of every control lying on it.
QStringList HeadingCovered(const platform::widgets::ListGrid& list, int section, const QList<QWidget*>& controls) {
  QStringList faults;
  const QRect text = HeadingText(list, section);
  const QRect row = list.horizontalHeader()->geometry();
  if (text.left() < row.left() || text.right() > row.right()) faults << QStringLiteral("beyond the heading row");
  for (QWidget* control : controls) {
    const QRect place(control->parentWidget()->mapTo(&list, control->pos()), control->size());
    if (control->isVisible() && place.intersects(text)) faults << QStringLiteral("under ") + control->objectName();
  }
  return faults;
}

class WindowTexts : public ManagerTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs X (run under xvfb-run)";
    mConfig::write_ini("settingGrid", "FontSize", QString::number(GetParam()));
  }
  void TearDown() override {
    if (auto* window = manager::transfer::frmAddFileAuto::IfLoaded()) delete window;
    ManagerTest::TearDown();
  }

  // The fixture library with album 0001 grown to 120 songs (three-digit row
  // numbers, sizes like "55.58 MB", marks of six and seven digits) and 120
  // albums in all.
  void MakeLongLists() {
    MakeLibrary();
    core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
    core::Conn().Execute("BEGIN");
    for (int i = 3; i <= 120; ++i)
      core::Conn().Execute(
          "INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, TimeStart, TimeStop) "
          "VALUES (?1, '0001', ?2, 'ต่าย อรทัย', ?3, '-', ?4, '215380', '1234567')",
          {QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("น้ำตาที่ร้าน %1").arg(i),
           QStringLiteral("%1.58").arg(50 + i % 50), QStringLiteral("n%1.mp3").arg(i)});
    for (int i = 4; i <= 120; ++i)
      core::Conn().Execute(
          "INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
          "VALUES (?1, ?2, '2024-05-01 10:00:00', 'ลูกทุ่ง', 'แกรมมี่', '-', ?3)",
          {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("อัลบั้มที่ %1").arg(i),
           AlbumFolder(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')))});
    core::Conn().Execute("COMMIT");
    core::Conn().Close();
  }

  // The whole screen as the user sees it.
  void Keep(const QString& name) {
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QGuiApplication::primaryScreen()
        ->grabWindow(0)
        .save(QDir(dir).filePath(
            QStringLiteral("%1-font%2-%3x%4.png").arg(name).arg(GetParam()).arg(screen.width()).arg(screen.height())));
  }
};

// Row numbers from 10 and from 100, codes, sizes and marks whole in the song
// list; row numbers and codes whole in the album list; every heading whole;
// the window, its lists and their name columns as designed.
TEST_P(WindowTexts, TheMainWindowsListsShowNumbersSizesAndHeadingsWhole) {
  MakeLongLists();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->openAlbum(QStringLiteral("0001")));
  ASSERT_EQ(w->grdList->ListCount(), 120);
  ASSERT_EQ(w->grdFind->ListCount(), 120);
  EXPECT_EQ(w->grdList->font().pointSize(), GetParam());
  EXPECT_EQ(w->grdList->CellText(119, 1), "120");
  EXPECT_TRUE(w->grdList->CellText(119, 5).startsWith("70.58")) << w->grdList->CellText(119, 5).toStdString();

  ExpectWhole(*w->grdList, {1, 2, 5, 8, 9}, "songs");
  ExpectWhole(*w->grdFind, {1, 6}, "albums");
  // The fixed window and its lists keep their places; the names keep their
  // design widths and the lists scroll sideways to them.
  EXPECT_EQ(w->size(), TwipsRect(0, 0, 11985, 8970).size());
  EXPECT_EQ(w->grdList->geometry(), TwipsRect(60, 1200, 8100, 7215));
  EXPECT_EQ(w->grdFind->geometry(), TwipsRect(8235, 1875, 3630, 2895));
  const int songWidths[] = {45, 75, 170, 120, 80, 160, 220, 60, 60};
  for (int section = 0; section < 9; ++section) EXPECT_GE(w->grdList->columnWidth(section), songWidths[section]);
  const int albumWidths[] = {40, 190, 200, 0, 0, 60};
  for (int section = 0; section < 6; ++section) EXPECT_GE(w->grdFind->columnWidth(section), albumWidths[section]);
  EXPECT_GT(w->grdList->horizontalScrollBar()->maximum(), 0);
  Keep(QStringLiteral("manager-main"));
  // The last rows, with the marks at the list's right end.
  w->grdList->horizontalScrollBar()->setValue(w->grdList->horizontalScrollBar()->maximum());
  w->grdList->scrollToBottom();
  w->grdFind->scrollToBottom();
  Keep(QStringLiteral("manager-main-last-rows"));

  // The appearance dialog restyles the song list while it shows: the other
  // size refits it.
  w->grdList->setFont(QFont(QStringLiteral("Loma"), GetParam() == 8 ? 14 : 8));
  ExpectWhole(*w->grdList, {1, 2, 5, 8, 9}, "songs in the other font");
  for (int section = 0; section < 9; ++section) EXPECT_GE(w->grdList->columnWidth(section), songWidths[section]);
}

// The relocation dialog's album ids and headings whole; its list scrolls
// sideways to the folder column as designed.
TEST_P(WindowTexts, TheRelocationDialogShowsTheAlbumIdHeadingWhole) {
  MakeLongLists();
  ASSERT_NE(StartManager(), nullptr);
  auto* dialog = new manager::frmAlbumChangDrive;
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->cmdFind_Click();
  ASSERT_EQ(dialog->grdFind->ListCount(), 120);
  ExpectWhole(*dialog->grdFind, {1}, "relocation");
  EXPECT_GE(dialog->grdFind->columnWidth(1), 250);
  EXPECT_EQ(dialog->grdFind->horizontalScrollBar()->value(), 0);
  Keep(QStringLiteral("manager-relocation"));
  dialog->close();
}

// Every caption of the import window shows its whole text, clear of the box
// beside it; the boxes keep their design right edges.
TEST_P(WindowTexts, TheImportWindowsCaptionsShowWhole) {
  MakeLibrary();
  core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  QDir().mkpath(home->file(QStringLiteral("cd")));
  platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                  home->file(QStringLiteral("cd")));
  auto* w = manager::transfer::frmAddFileAuto::Load();
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

  int captions = 0;
  for (QLabel* caption : w->findChildren<QLabel*>()) {
    if (!caption->objectName().isEmpty() || caption->text().isEmpty() || !caption->isVisible()) continue;
    ++captions;
    const QString text = caption->text();
    SCOPED_TRACE(text.toStdString());
    const int ink = caption->fontMetrics().horizontalAdvance(text);
    EXPECT_GE(caption->contentsRect().width(), ink);
    EXPECT_GE(caption->width(), caption->sizeHint().width());
    const QRect shown(caption->pos(), QSize(ink, caption->height()));
    for (QWidget* field : caption->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (field != caption && !field->objectName().isEmpty() && field->isVisible()) {
        EXPECT_FALSE(shown.intersects(field->geometry())) << field->objectName().toStdString();
      }
    }
  }
  EXPECT_GE(captions, 7);
  const std::pair<QWidget*, QRect> designed[] = {
      {w->txtNameAlbum, TwipsRect(1050, 780, 3780, 315)}, {w->cboTypeSong, TwipsRect(1050, 1110, 1920, 315)},
      {w->cboGroupSong, TwipsRect(3405, 1110, 1920, 315)}, {w->cboCutWord, TwipsRect(1260, 345, 2460, 300)},
      {w->cboChar, TwipsRect(1260, 645, 1500, 300)}};
  for (const auto& [field, design] : designed) {
    SCOPED_TRACE(field->objectName().toStdString());
    EXPECT_EQ(field->geometry().right(), design.right());
    EXPECT_EQ(field->geometry().top(), design.top());
    EXPECT_GE(field->width(), design.width() * 3 / 4);
  }
  // The orange folder buttons show their captions whole, their right edges
  // as designed, clear of the folders beside them.
  const struct {
    QPushButton* button;
    QRect design;
    QLabel* folder;
  } folderButtons[] = {{w->cmdPathFile, TwipsRect(4095, 345, 1230, 300), w->txtPathFile},
                       {w->cmdPathFileDis, TwipsRect(4080, 345, 1245, 300), w->txtPathFileDis}};
  for (const auto& [button, design, folder] : folderButtons) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_GE(button->width(), button->sizeHint().width());
    EXPECT_EQ(button->geometry().right(), design.right());
    EXPECT_LT(folder->geometry().right(), button->geometry().left());
    EXPECT_GE(folder->width(), 3510 / 15 * 3 / 4);
  }
  Keep(QStringLiteral("manager-import"));
}

// Every heading of the import list can be read whole: "#" beside the select-all
// box, and each other heading, with the list scrolled to it, clear of the
// "..." buttons and of "Refresh" at the row's right end.
TEST_P(WindowTexts, TheImportListsHeadingsShowClearOfTheControlsOnThem) {
  MakeLibrary();
  core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  auto* w = manager::transfer::frmAddFileAuto::Load();
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  platform::widgets::ListGrid& list = *w->grdMusic;
  const QList<QWidget*> controls{w->Check2, w->cmdSPName, w->cmdSPSName, w->isButton2};
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->isButton2->isVisible() && list.horizontalHeader()->width() > 0; }));
  ExpectWhole(list, {}, "import list");
  Keep(QStringLiteral("manager-import-list"));
  QScrollBar* sideways = list.horizontalScrollBar();
  for (int section = 0; section < list.horizontalHeader()->count(); ++section) {
    const QString heading = list.model()->headerData(section, Qt::Horizontal).toString();
    SCOPED_TRACE(heading.toStdString());
    // Scrolled so the section starts at the left, or as far as the list goes.
    sideways->setValue(std::min(sideways->maximum(), list.horizontalHeader()->sectionPosition(section)));
    QApplication::processEvents();
    const QStringList faults = HeadingCovered(list, section, controls);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral(", ")).toStdString();
    if (section == 5) Keep(QStringLiteral("manager-import-list-size"));
  }
  // The boxes keep their design: "Refresh" at the heading row's right end.
  const QRect refresh(w->isButton2->pos(), w->isButton2->size());
  EXPECT_TRUE(list.HeadingEndRect().contains(refresh));
  EXPECT_GE(refresh.right(), list.viewport()->geometry().right() - 4);
}

// The export window's captions whole, clear of the fields beside them,
// which keep their right edges.
TEST_P(WindowTexts, TheExportWindowsPathCaptionShowsWhole) {
  MakeLibrary();
  core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  manager::frmExportMusic window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect designedPath = TwipsRect(1230, 810, 1920, 315);
  EXPECT_EQ(window.txtPathFile->geometry().right(), designedPath.right());
  EXPECT_EQ(window.txtJob->geometry().right(), TwipsRect(1230, 360, 1920, 315).right());
  int captions = 0;
  for (QLabel* caption : window.txtPathFile->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QString text = caption->text();
    if (text.isEmpty() || !caption->isVisible()) continue;
    ++captions;
    SCOPED_TRACE(text.toStdString());
    const int ink = caption->fontMetrics().horizontalAdvance(text);
    EXPECT_GE(caption->contentsRect().width(), ink);
    const QRect shown(caption->pos(), QSize(ink, caption->height()));
    for (QWidget* field : {static_cast<QWidget*>(window.txtJob), static_cast<QWidget*>(window.txtPathFile)})
      EXPECT_FALSE(shown.intersects(field->geometry())) << field->objectName().toStdString();
  }
  EXPECT_EQ(captions, 2);
  EXPECT_GE(window.txtPathFile->width(), designedPath.width() * 3 / 4);
  // The command buttons show their captions whole, clear of each other.
  for (QPushButton* button : {window.cmdStart, window.isButton9}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_GE(button->width(), button->sizeHint().width());
  }
  EXPECT_LT(window.cmdStart->geometry().right(), window.isButton9->geometry().left());
  Keep(QStringLiteral("manager-export"));
  window.close();
}

// The export window's two lists, filled as a user fills them (a search by
// code, then "เพิ่มทั้งหมด"): row numbers from 100, codes and file sizes
// whole ("1234.58MB." of a long video among them) and within the list's
// width with the list at its left end: title and artist give the size room,
// down to their headings; the path column keeps its design width past the
// right edge, where the list scrolls sideways to it. The window has a fixed
// size, so a 1024 x 768 screen shows it as any larger one does.
TEST_P(WindowTexts, TheExportWindowsListsShowNumbersCodesAndSizesWholeWithinTheirWidth) {
  MakeLongLists();
  core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  core::Conn().Execute("UPDATE song SET sizeFile = '1234.58' WHERE id = '10120'");
  // The search lists only songs whose file is there.
  for (int i = 3; i <= 120; ++i) {
    QFile file(AlbumFolder(QStringLiteral("0001")) + QStringLiteral("/n%1.mp3").arg(i));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  manager::frmExportMusic window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.optFind2_Click(3);
  window.txtFind->setText(QStringLiteral("1"));
  window.cmdFind_Click();
  ASSERT_GE(window.grdList->ListCount(), 118);
  window.cmdAddAll_Click();
  ASSERT_EQ(window.grdMusic->ListCount(), window.grdList->ListCount());
  const QStringList sizes = Column(*window.grdMusic, 5);
  EXPECT_TRUE(sizes.contains(QStringLiteral("1234.58MB."))) << sizes.join(' ').toStdString();
  EXPECT_EQ(window.grdMusic->font().pointSize(), GetParam());
  ExpectWhole(*window.grdList, {1, 2, 5}, "found songs");
  ExpectWhole(*window.grdMusic, {1, 2, 5}, "export list");
  for (platform::widgets::ListGrid* list : {window.grdList, window.grdMusic}) {
    SCOPED_TRACE(list->objectName().toStdString());
    EXPECT_GE(list->columnWidth(5), 300);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    QHeaderView* header = list->horizontalHeader();
    const auto end = [header](int section) {
      return header->sectionViewportPosition(section) + header->sectionSize(section);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return end(4) <= list->viewport()->width(); }, 5000))
        << "sizes end at " << end(4) << " px of " << list->viewport()->width();
    EXPECT_GT(end(5), list->viewport()->width());
  }
  EXPECT_EQ(window.grdMusic->geometry(), TwipsRect(45, 3795, 6990, 3855));
  window.grdMusic->scrollToBottom();
  Keep(QStringLiteral("manager-export-lists"));
  window.close();
}

// A click on an album row leaves the album list where it was sideways: its
// headings stay whole, "ลำดับ" included.
TEST_P(WindowTexts, AClickOnAnAlbumRowLeavesTheAlbumListsHeadingsWhole) {
  MakeLongLists();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  platform::widgets::ListGrid& albums = *w->grdFind;
  ExpectWhole(albums, {1, 6}, "albums before the click");
  QHeaderView* header = albums.horizontalHeader();
  // A cell of the column the list's right edge cuts through, on the third row.
  int section = header->logicalIndexAt(albums.viewport()->width() - 2);
  ASSERT_GE(section, 0);
  const int x = std::max(header->sectionViewportPosition(section) + 4, 0);
  const QPoint cell(std::min(x, albums.viewport()->width() - 3), albums.rowViewportPosition(2) + 3);
  const int before = albums.horizontalScrollBar()->value();
  QTest::mouseClick(albums.viewport(), Qt::LeftButton, {}, cell);
  ASSERT_TRUE(QTest::qWaitFor([&] { return albums.CurrentRow() == 2; }));
  // What the list does a moment after a click: scroll to the clicked cell.
  albums.scrollTo(albums.currentIndex());
  QApplication::processEvents();
  EXPECT_EQ(albums.horizontalScrollBar()->value(), before);
  EXPECT_TRUE(CutTexts(albums, {1, 6}).isEmpty()) << CutTexts(albums, {1, 6}).join(QLatin1Char('\n')).toStdString();
  Keep(QStringLiteral("manager-albums-after-click"));
}

INSTANTIATE_TEST_SUITE_P(ListFontSizes, WindowTexts, ::testing::Values(8, 11, 14),
                         [](const ::testing::TestParamInfo<int>& info) { return "Font" + std::to_string(info.param); });

}  // namespace
}  // namespace tunora::test
