/*
 * End-to-end tests of the import window as reached from the manager's main window. The fixture
 * builds a library and source files, the M1 panel command hides the main window and opens
 * frmAddFileAuto, and the tests then call its handlers directly. A copy run goes on in a separate
 * top-level frmFileCopy window, so the first test waits for that window to go before it checks the
 * main window, the database and the copied file. TearDown deletes any import window still loaded,
 * so the next test starts without one.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ImportFixture.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmFileCopy.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

using manager::transfer::frmAddFileAuto;
using manager::transfer::frmFileCopy;
using manager::transfer::RunCaption;
using tunora::test::ImportTest;
namespace ui = platform::ui;

// Scans the top-level widgets for a frmFileCopy and returns null when there is none; the copy test
// polls this to learn that the copy has ended.
frmFileCopy* FindCopier() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* copier = qobject_cast<frmFileCopy*>(widget)) return copier;
  return nullptr;
}

class ImportFlowTest : public ImportTest {
 protected:
  void TearDown() override {
    // Deleted before the base TearDown runs, so the window is gone before the fixture's own
    // cleanup.
    if (auto* window = frmAddFileAuto::IfLoaded()) delete window;
    ImportTest::TearDown();
  }
};

// M1 hides the main window and opens the import window; a copy run hands the
// ticked rows to the copier, which copies them into the new album's folder
// and brings the main window back on that album.
TEST_F(ImportFlowTest, M1ThenACopyRunFillsANewAlbumAndTheMainWindowComesBack) {
  MakeLibrary();
  // 3 << 20 is 3 MiB (3145728 bytes); the copied file is later checked for exactly this size.
  PutSource(QStringLiteral("AVSEQ01.DAT"), 3 << 20);
  PutSource(QStringLiteral("AVSEQ02.DAT"), 1000, 9);
  // The remembered source folder makes the window open on "cd" and list both sources, hence the
  // grid count of 2 below.
  platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                  home->file(QStringLiteral("cd")));
  auto* main = StartManager();
  ASSERT_NE(main, nullptr);
  main->show();
  // The library from MakeLibrary holds 4 songs; after the run one more is expected.
  ASSERT_EQ(main->lblnumCount->text(), QStringLiteral("4 เพลง"));
  main->PanelCommand(QStringLiteral("M1"))->click();
  EXPECT_FALSE(main->isVisible());
  QPointer<frmAddFileAuto> w = frmAddFileAuto::IfLoaded();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->grdMusic->ListCount(), 2);

  const QString target = AlbumFolder(QStringLiteral("0004"));
  QDir().mkpath(target);
  // Queued answer for the destination chooser; a destination other than the source turns the run
  // into a copy, as the caption check shows.
  ui::Script::Answer(target);
  w->cmdPathFileDis_Click();
  EXPECT_EQ(w->FramDis->title(), RunCaption(true));
  w->txtNameAlbum->setEditText(QStringLiteral("วีซีดี"));
  // Columns 3 and 4 hold title and artist; the copy names the file artist-title, which is why the
  // file checked below is "นักร้อง-รักเธอ.DAT". Only row 0 is ticked, so one file is copied.
  w->grdMusic->SetCellText(0, 3, QStringLiteral("รักเธอ"));
  w->grdMusic->SetCellText(0, 4, QStringLiteral("นักร้อง"));
  w->grdMusic->SetCellCheck(0, 1);
  w->cmdOK_Click();

  EXPECT_TRUE(w.isNull() || !w->isVisible());
  // Waits up to 20 seconds for the copier window to close.
  ASSERT_TRUE(QTest::qWaitFor([] { return FindCopier() == nullptr; }, 20000));
  // Runs pending deleteLater calls so that the QPointer to the import window can become null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(main->isVisible());
  // Back with the library as the import left it: the new song counted, the
  // new album listed, the album open before still selected and open.
  EXPECT_EQ(main->lblnumCount->text(), QStringLiteral("5 เพลง"));
  EXPECT_TRUE(Column(*main->grdFind, 6).contains(QStringLiteral("0004")));
  ASSERT_GE(main->grdFind->SelectedRow(), 0);
  // Column 6 holds the album id; the album selected before the import, 0001, must still be the
  // selected one.
  EXPECT_EQ(main->grdFind->CellText(main->grdFind->SelectedRow(), 6), QStringLiteral("0001"));
  EXPECT_EQ(main->grdList->ListCount(), 2);
  QFile copied(target + QStringLiteral("/นักร้อง-รักเธอ.DAT"));
  EXPECT_EQ(copied.size(), 3 << 20);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0004'")), 1);
  EXPECT_EQ(core::Conn().Scalar(QStringLiteral("SELECT pathFile FROM album WHERE id = '0004'")).toString(), target);
  // Only the start of the final message is compared.
  EXPECT_TRUE(AskedPrompts().last().startsWith(QStringLiteral("การคัดลอกเสร็จสมบุรณ์  1 ไฟล์ ")));
}

TEST_F(ImportFlowTest, TheCloseButtonShowsTheMainWindowAgainAndKeepsTheSettings) {
  MakeLibrary();
  auto* main = StartManager();
  main->PanelCommand(QStringLiteral("M1"))->click();
  QPointer<frmAddFileAuto> w = frmAddFileAuto::IfLoaded();
  ASSERT_TRUE(w);
  // The separator is typed with spaces around it; the reopened window is expected to show it
  // trimmed.
  w->cboChar->setEditText(QStringLiteral("  ~  "));
  w->cmdCancle->click();
  // Flushes the deferred delete so the closed window is really gone before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(main->isVisible());
  // A second M1 builds a fresh window, which reads the settings stored by the close.
  main->PanelCommand(QStringLiteral("M1"))->click();
  w = frmAddFileAuto::IfLoaded();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->cboChar->currentText(), QStringLiteral("~"));  // stored as shown, read back trimmed
  EXPECT_TRUE(w->OptShowFile[0]->isChecked());
}

}  // namespace
