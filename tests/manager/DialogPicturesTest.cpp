// Pictures of the manager's dialogs as a user sees them, Thai text included,
// saved when TUNORA_SCREENSHOT_DIR names a folder (run under Xvfb to see the
// real thing). Each must show drawn text, not an empty frame.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ManagerFixture.h"
#include "core/Conn.h"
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

class ManagerDialogPictures : public ManagerTest {
 protected:
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(top)) top->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }
};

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

}  // namespace
}  // namespace tunora::test
