// Play-now from the queue panel (Enter or a double click) on a song whose
// file has gone since it was queued: nothing happens that the room would see
// or the library would keep.
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/mci/RecordingBackend.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

class PlayNowMissingFile : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "VCD1");
    gone = AddSong("00010002", "0001", "หายไป", "gone.dat");
    ASSERT_TRUE(QFile::remove(gone));
    frmMain* main = StartPlayer();
    ASSERT_NE(main, nullptr);
    row = QStringList{"1", "หายไป ", gone, "00010002", "", ""};
    Enqueue(row);
    panel = Queue();
    // Shown as F9 shows it, so that it stays up while the file is looked at.
    QTest::keyClick(main->Command1, Qt::Key_F9);
    ASSERT_TRUE(panel->isVisible());
    panel->grdplaylist->SetSelectedRow(0);
    TakeCommands();
  }
  void ExpectNothingChanged() {
    WaitForSongFileLook(core::Forms::IfLoaded<frmMain>());
    EXPECT_EQ(PlayCount("00010002"), 0);
    ASSERT_EQ(panel->ListCount(), 1);
    EXPECT_EQ(panel->entry(0).cells, row);
    EXPECT_TRUE(TakeCommands().filter("open").isEmpty());
    EXPECT_EQ(LogText().toStdString(), "");
  }
  QString gone;
  QStringList row;
  frmPlayList* panel = nullptr;
};

TEST_F(PlayNowMissingFile, EnterLeavesCountRowAndLogAlone) {
  panel->ActiveKey(13);
  ExpectNothingChanged();
}

TEST_F(PlayNowMissingFile, DoubleClickLeavesThePanelUp) {
  panel->grdplaylist_ItemDblClick(0);
  ExpectNothingChanged();
  EXPECT_TRUE(panel->isVisible());
}

}  // namespace
}  // namespace player::test
