// The main window after a maintenance window that deletes or changes songs has
// closed: its totals, its album list (the selection kept) and the songs of the
// open album show the library as it now is.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/library/frmHotMusic.h"
#include "manager/library/frmchkBadFile.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using manager::frmEditList;
using platform::ui::Script;

// Uses ManagerTest's set-up and tear-down unchanged.
class LibraryViewRefresh : public ManagerTest {};

// The first visible top-level window of type T, or null; a window that has been hidden but not yet
// deleted is skipped.
template <class T>
T* Shown() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) return w;
  return nullptr;
}

// Each window deletes song 10002 of the open album 0001 its own way, then closes.
struct Case {
  const char* name;
  const char* command;
  // Runs once the window is open; gets album 0001's folder for the case that needs to check a file
  // there.
  std::function<void(const QString& albumFolder)> deleteAndClose;
};

// Indexed 0 to 2 by the Range below, in this order.
const Case kCases[] = {
    {"find", "M13",
     [](const QString&) {
       auto* d = Shown<manager::frmEditList_FindData>();
       ASSERT_NE(d, nullptr);
       // Of the four titles only song 10002's starts with this text; the assertion below checks
       // that the search shows exactly one row.
       d->txtFind->setText("คน");
       ASSERT_EQ(d->grdMusic->ListCount(), 1);
       d->grdMusic->SetSelectedRow(0);
       // Queued before the click: Yes answers the confirmation box and OK the box that follows.
       Script::Answer("Yes");
       Script::Answer("OK");
       d->cmdDel->click();
       // Closing the window is what the main window must answer by refreshing.
       d->cmdCancle->click();
     }},
    {"most played", "M3(1)",
     [](const QString&) {
       auto* d = Shown<manager::frmHotMusic>();
       ASSERT_NE(d, nullptr);
       // The vote set on 10002 before the window opened puts it in the list; the assertion checks
       // it is the only row.
       d->cmdStart->click();
       ASSERT_EQ(d->grdMusic->ListCount(), 1);
       d->grdMusic->SetCellCheck(0, 1);
       Script::Answer("Yes");
       Script::Answer("OK");
       d->cmdDel->click();
       d->cmdCancle->click();
     }},
    {"missing files", "M3(2)",
     [](const QString& albumFolder) {
       auto* d = Shown<manager::frmchkBadFile>();
       ASSERT_NE(d, nullptr);
       // Waits up to five seconds for the window's title label to get text before its list is
       // used.
       ASSERT_TRUE(QTest::qWaitFor([d] { return !d->lblTitle->text().isEmpty(); }, 5000));
       ASSERT_FALSE(QFile::exists(albumFolder + "/b.mp3"));
       for (int row = 0; row < d->grdMusic->ListCount(); ++row)
         d->grdMusic->SetCellCheck(row, d->grdMusic->CellText(row, 2) == "10002");
       Script::Answer("Yes");
       Script::Answer("OK");
       d->cmdDel->click();
       d->cmdCancle->click();
     }},
};

class DeletingWindow : public LibraryViewRefresh, public ::testing::WithParamInterface<int> {};

TEST_P(DeletingWindow, TotalsAndTheOpenAlbumFollowWhenItCloses) {
  const Case& c = kCases[GetParam()];
  SCOPED_TRACE(c.name);
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  // Gives 10002 a vote so the most-played window lists it.
  core::Conn().Execute("UPDATE song SET vote = 4 WHERE id = '10002'");
  if (std::string(c.name) == "missing files") QFile::remove(AlbumFolder("0001") + "/b.mp3");
  ASSERT_EQ(w->lblnumCount->text(), "4 เพลง");
  ASSERT_EQ(Column(*w->grdList, 2), (QStringList{"10001", "10002"}));
  const QString sizeBefore = w->lblSizeAll->text();
  w->grdList->SetSelectedRow(1);
  w->grdList_Click();
  // The selected song is shown here; the last check below expects this text to be gone once the
  // song is deleted.
  ASSERT_EQ(w->lblShowFile->text(), "คนบ้านเดียวกัน - ไผ่ พงศธร");

  w->PanelCommand(c.command)->click();
  c.deleteAndClose(AlbumFolder("0001"));
  // Destroys the closed window, so the checks below see the main window as it is after the close.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Count("SELECT count(*) FROM song WHERE id = '10002'"), 0);

  EXPECT_EQ(w->lblnumCount->text(), "3 เพลง");
  // The total size must change once song 10002 (size 3) is gone.
  EXPECT_NE(w->lblSizeAll->text(), sizeBefore);
  EXPECT_EQ(Column(*w->grdList, 2), QStringList{"10001"});
  ASSERT_GE(w->grdFind->SelectedRow(), 0);
  EXPECT_EQ(w->grdFind->CellText(w->grdFind->SelectedRow(), 6), "0001");
  EXPECT_EQ(w->txtidAlbum->text(), "0001");
  EXPECT_FALSE(w->lblShowFile->text().contains("คนบ้านเดียวกัน")) << w->lblShowFile->text().toStdString();
}

// Values 0, 1 and 2, one for each case in kCases.
INSTANTIATE_TEST_SUITE_P(Windows, DeletingWindow, ::testing::Range(0, 3));

TEST_F(LibraryViewRefresh, TheAlbumSelectedStaysSelectedAndOpenAfterTheExportWindowCloses) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  // Row 2 of the album list is album 0003, which starts with song 30001 alone.
  ASSERT_EQ(w->grdFind->CellText(2, 6), "0003");
  w->grdFind->SetSelectedRow(2);
  w->grdFind_Click();
  w->PanelCommand("M3(0)")->click();
  auto* exportWindow = Shown<manager::frmExportMusic>();
  ASSERT_NE(exportWindow, nullptr);
  // Meanwhile the album got a song (an import of another program, say).
  core::Conn().Execute(
      "INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote) "
      "VALUES ('30002', '0003', 'ใหม่', 'ศิลปิน', '1', '-', 'n.mp3', 0)");
  exportWindow->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The fixture's four songs plus the one inserted while the export window was open.
  EXPECT_EQ(w->lblnumCount->text(), "5 เพลง");
  ASSERT_GE(w->grdFind->SelectedRow(), 0);
  EXPECT_EQ(w->grdFind->CellText(w->grdFind->SelectedRow(), 6), "0003");
  EXPECT_EQ(Column(*w->grdList, 2), (QStringList{"30001", "30002"}));
}

}  // namespace
}  // namespace tunora::test
