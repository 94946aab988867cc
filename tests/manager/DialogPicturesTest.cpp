// Pictures of the manager's dialogs as a user sees them, Thai text included,
// saved when TUNORA_SCREENSHOT_DIR names a folder (run under Xvfb to see the
// real thing). Each must show drawn text, not an empty frame.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QStyle>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ListTexts.h"
#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/mConfig.h"
#include "manager/library/frmDataBase.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/library/frmHotMusic.h"
#include "manager/library/frmRPTMusic.h"
#include "manager/library/frmchkBadFile.h"
#include "platform/db/Connection.h"
#include "platform/widgets/ListGrid.h"
#include "setup/ReportTemplates.h"

namespace tunora::test {
namespace {

// Dark pixels of a widget's picture: text, lines, frames.
int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 90;
  return dark;
}

// The window's picture (saved when asked); returns the part that shows.
QImage Keep(QWidget* w, const char* name, QWidget* part = nullptr) {
  QApplication::processEvents();
  const QImage shot = w->grab().toImage();
  EXPECT_EQ(shot.size(), w->size()) << name;
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) shot.save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
  if (!part) return shot;
  return shot.copy(QRect(part->mapTo(w, QPoint(0, 0)), part->size()));
}

class ManagerDialogPictures : public ManagerTest {};

TEST_F(ManagerDialogPictures, EachDialogShowsItsThaiRows) {
  MakeLibrary();
  QStringList written;
  ASSERT_TRUE(setup::WriteReportTemplates(home->file("rpt"), written, nullptr));
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  core::Conn().Execute("UPDATE song SET vote = 3");

  w->PanelCommand("M13")->click();
  auto* find = manager::frmEditList_FindData::IfLoaded();
  ASSERT_NE(find, nullptr);
  find->optSQL[1]->click();
  find->txtFind->setText("กัน");
  ASSERT_EQ(find->grdMusic->ListCount(), 3);
  EXPECT_GT(DarkPixels(Keep(find, "manager-find", find->grdMusic->viewport())), 200);
  find->cmdCancle->click();

  w->PanelCommand("M3(1)")->click();
  auto* hot = manager::frmHotMusic::IfLoaded();
  ASSERT_NE(hot, nullptr);
  hot->cmdStart->click();
  EXPECT_GT(DarkPixels(Keep(hot, "manager-most-played", hot->grdMusic->viewport())), 200);
  hot->close();

  w->PanelCommand("M3(2)")->click();
  auto* check = manager::frmchkBadFile::IfLoaded();
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([check] { return !check->lblTitle->text().isEmpty(); }, 5000));
  EXPECT_GT(DarkPixels(Keep(check, "manager-missing-files", check->grdMusic->viewport())), 200);
  check->close();

  w->PanelCommand("M5(1)")->click();
  auto* database = manager::frmDataBase::IfLoaded();
  ASSERT_NE(database, nullptr);
  EXPECT_GT(DarkPixels(Keep(database, "manager-database", database->cmdBackUp)), 20);
  database->close();

  w->PanelCommand("M4(2)")->click();
  auto* report = manager::frmRPTMusic::IfLoaded();
  ASSERT_NE(report, nullptr);
  report->txtTitle->setText("รายการเพลง ร้านลมหนาว");
  Keep(report, "manager-report-dialog");
  report->cmdOk->click();
  ASSERT_NE(report->Preview(), nullptr);
  QTest::qWait(300);
  EXPECT_GT(DarkPixels(Keep(report->Preview(), "manager-report-preview")), 200);
}

// The select-all box lies on the tick column's heading, its caption whole and
// clear of the next heading.
void ExpectSelectAllClear(const platform::widgets::ListGrid& list, const QCheckBox* box) {
  QHeaderView* header = list.horizontalHeader();
  ASSERT_EQ(box->parentWidget(), header);
  EXPECT_TRUE(box->isVisible());
  EXPECT_GE(box->width(), box->sizeHint().width());
  EXPECT_GE(box->x(), header->sectionViewportPosition(0));
  EXPECT_LE(box->geometry().right(), header->sectionViewportPosition(1)) << box->text().toStdString();
  EXPECT_LE(box->geometry().bottom(), header->height());
}

// At list font size 14 every heading, code, count and size shows whole in the
// find, most-played and missing-file dialogs, and the select-all caption
// keeps off the code heading.
TEST_F(ManagerDialogPictures, ListsAtFontSize14ShowHeadingsAndNumbersWhole) {
  MakeLibrary();
  mConfig::write_ini("settingGrid", "FontSize", "14");
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  // Two-digit play counts and four-digit sizes; twelve songs for two-digit rows.
  core::Conn().Execute("UPDATE song SET vote = 12, sizeFile = '1024'");
  for (int i = 2; i <= 9; ++i)
    core::Conn().Execute(
        "INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote) "
        "VALUES (?1, '0002', ?2, 'ทีมงาน', '2048', '-', ?3, ?4)",
        {QStringLiteral("2000%1").arg(i), QStringLiteral("น้ำตาที่ร้าน %1").arg(i), QStringLiteral("n%1.mp3").arg(i),
         10 + i});

  w->PanelCommand("M13")->click();
  auto* find = manager::frmEditList_FindData::IfLoaded();
  ASSERT_NE(find, nullptr);
  find->optFind2[4]->click();  // by size: every song
  find->optSQL[1]->click();
  find->txtFind->setText("0");
  QTest::qWait(30);  // the list refits once its rows are in
  ASSERT_GE(find->grdMusic->ListCount(), 12);
  EXPECT_EQ(find->grdMusic->font().pointSize(), 14);
  ExpectWhole(*find->grdMusic, {1, 5}, "find");
  Keep(find, "manager-find-font14");
  find->cmdCancle->click();

  w->PanelCommand("M3(1)")->click();
  auto* hot = manager::frmHotMusic::IfLoaded();
  ASSERT_NE(hot, nullptr);
  hot->cmdStart->click();
  QTest::qWait(30);  // the list refits once its rows are in
  ASSERT_EQ(hot->grdMusic->ListCount(), 12);
  ExpectWhole(*hot->grdMusic, {2, 6, 7}, "most played");
  Keep(hot, "manager-most-played-font14");
  hot->Check2->click();
  QTest::qWait(30);  // the list refits once its rows are in
  ExpectSelectAllClear(*hot->grdMusic, hot->Check2);
  ExpectWhole(*hot->grdMusic, {2, 6, 7}, "most played, all ticked");
  Keep(hot, "manager-most-played-font14-all-ticked");
  hot->Check2->click();
  QTest::qWait(30);  // the list refits once its rows are in
  EXPECT_EQ(hot->Check2->text(), "เลือกทั้งหมด");
  ExpectSelectAllClear(*hot->grdMusic, hot->Check2);
  hot->close();

  w->PanelCommand("M3(2)")->click();
  auto* check = manager::frmchkBadFile::IfLoaded();
  ASSERT_NE(check, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([check] { return !check->lblTitle->text().isEmpty(); }, 5000));
  QTest::qWait(30);  // the list refits once its rows are in
  ASSERT_GE(check->grdMusic->ListCount(), 9);
  ExpectWhole(*check->grdMusic, {2}, "missing files");
  check->Check2->click();
  QTest::qWait(30);  // the list refits once its rows are in
  ExpectSelectAllClear(*check->grdMusic, check->Check2);
  Keep(check, "manager-missing-files-font14");
  check->close();
}

}  // namespace
}  // namespace tunora::test
