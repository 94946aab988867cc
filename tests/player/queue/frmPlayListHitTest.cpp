// The hit panel: the most played songs from the database, appending them to
// the queue, resetting play counts, playing one while the player is idle.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

// Each test starts from one album of twelve songs whose play counts run from 1 to 12, with the hit
// panel loaded and read after they are written.
class HitPanelTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "ฮิต");
    // Twelve songs played 1..12 times, marks on the most played one.
    for (int i = 1; i <= 12; ++i) {
      // The id is the album code followed by the song number padded to four digits, so i = 7 gives
      // "00010007".
      const QString id = QString("0001%1").arg(i, 4, 10, QChar('0'));
      AddSong(id, "0001", QString("เพลง %1").arg(i), QString("song%1.dat").arg(i));
      // The marks grow with the count, so song 12 carries "12000" and "24000", the values the
      // later checks expect in the last two cells.
      core::Conn().Execute("UPDATE song SET vote = ?, TimeStart = ?, TimeStop = ? WHERE id = ?",
                           {i, QString::number(i * 1000), QString::number(i * 2000), id});
    }
    hit = core::Forms::Load<frmPlayListHit>();
    // The panel is read only after every count is set, so its grid already shows the final order.
    hit->Reload();
  }
  // Gathers one grid column from top to bottom; column 2 holds the titles.
  QStringList Column(int column) {
    QStringList cells;
    for (int r = 0; r < hit->grdplaylist->ListCount(); ++r) cells << hit->grdplaylist->CellText(r, column);
    return cells;
  }
  frmPlayListHit* hit = nullptr;
};

TEST_F(HitPanelTest, ListsTheTenMostPlayedHighestFirst) {
  // Only ten of the twelve songs are listed: songs 1 and 2, with the fewest plays, drop out.
  ASSERT_EQ(hit->grdplaylist->ListCount(), 10);
  EXPECT_EQ(Column(2).first(), "เพลง 12");
  EXPECT_EQ(Column(2).last(), "เพลง 3");
  // Cells 1 to 5 of the top row are the title, file, id and both marks.
  EXPECT_EQ(hit->grdplaylist->RowCells(0).mid(1, 5),
            QStringList({"เพลง 12", "song12.dat", "00010012", "12000", "24000"}));
}

TEST_F(HitPanelTest, TickedHitsAreAppendedInListOrderWithTheirMarks) {
  // One row already waits in the queue, so the appended hits are numbered from 2.
  Enqueue({"1", "อยู่ก่อน", "x.dat", "x"});
  hit->Check1->setChecked(true);
  hit->Check1_Click();
  // Unticking row 5 (song 7) leaves nine ticked rows, and 1 + 9 gives the ten queue rows checked
  // below.
  hit->grdplaylist->SetCellCheck(5, 0);  // all but one
  hit->cmdAdd_Click();
  ASSERT_EQ(Queue()->ListCount(), 10);
  EXPECT_EQ(Queue()->entry(1).cells, QStringList({"2", "เพลง 12", "song12.dat", "00010012", "12000", "24000"}));
  EXPECT_EQ(Queue()->entry(9).cell(2), "เพลง 3");
  EXPECT_EQ(Queue()->lblQ->text(), ": :  10 : :");
  // Adding clears every tick in the hit list.
  for (int r = 0; r < hit->grdplaylist->ListCount(); ++r) EXPECT_EQ(hit->grdplaylist->CellCheck(r), 0);
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(HitPanelTest, AddWithoutTicksTakesTheSelectedHitAndEnterAppendsWithoutMarks) {
  // Row 1 holds song 11, the second most played.
  hit->grdplaylist->SetSelectedRow(1);
  hit->cmdAdd_Click();
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->entry(0).cells, QStringList({"1", "เพลง 11", "song11.dat", "00010011", "11000", "22000"}));

  hit->show();  // each showing reads the list afresh
  hit->grdplaylist->SetSelectedRow(1);
  QTest::keyClick(hit->grdplaylist, Qt::Key_Return);
  ASSERT_EQ(Queue()->ListCount(), 2);
  // An entry added by Enter has four cells, without the two marks the Add button copies.
  EXPECT_EQ(Queue()->entry(1).cells, QStringList({"2", "เพลง 11", "song11.dat", "00010011"}));
  EXPECT_TRUE(hit->isVisible());  // Enter keeps the panel open
  QTest::keyClick(hit->grdplaylist, Qt::Key_Up);
  EXPECT_FALSE(hit->isVisible());  // any other key closes it
}

// F10 at the player window shows the panel with hit 1 highlighted: Enter
// queues it and Delete resets its count, at every showing.
TEST_F(HitPanelTest, KeysAfterF10ActOnTheHighlightedFirstHit) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  // The player's timer is stopped so its ticks cannot act between the key presses.
  main->Timer1->stop();
  const auto showPanel = [&] {
    QTest::keyClick(main->Command1, Qt::Key_F10);
    ASSERT_TRUE(hit->isVisible());
    EXPECT_EQ(hit->grdplaylist->SelectedRow(), 0);
    EXPECT_EQ(hit->grdplaylist->CurrentRow(), 0);
  };
  showPanel();
  QTest::keyClick(hit->grdplaylist, Qt::Key_Return);
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->entry(0).cell(4), "00010012");

  // Row 4 (song 8) is highlighted before the hide; showing the panel again must return the
  // highlight to row 0.
  hit->grdplaylist->SetSelectedRow(4);
  hit->closePanel();
  showPanel();
  QTest::keyClick(hit->grdplaylist, Qt::Key_Delete);
  EXPECT_EQ(PlayCount("00010012"), 0);
  // Delete acted on row 0 (song 12), so song 8 still has its eight plays.
  EXPECT_EQ(PlayCount("00010008"), 8);  // not the row highlighted before the hide
  EXPECT_EQ(Column(2).first(), "เพลง 11");
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(HitPanelTest, NothingSelectedAddsNothing) {
  // A row of -1 means nothing is selected, so the add, append and play calls all find no row to
  // act on.
  hit->grdplaylist->SetSelectedRow(-1);
  EXPECT_FALSE(hit->AddPlayList());
  hit->AppendSelected();
  hit->cmdPlay_Click();
  EXPECT_EQ(Queue()->ListCount(), 0);
}

TEST_F(HitPanelTest, ResetOneMovesTheNextSongUp) {
  hit->grdplaylist->SetSelectedRow(0);
  hit->cmdDel_Click();
  EXPECT_EQ(PlayCount("00010012"), 0);
  EXPECT_EQ(Column(2).first(), "เพลง 11");
  // Once song 12 is reset to zero, song 2 with two plays moves into the ten.
  EXPECT_EQ(Column(2).last(), "เพลง 2");
}

TEST_F(HitPanelTest, ResetAllAsksFirst) {
  // The preset answer is given to the next question the panel asks, so this reset is declined.
  platform::ui::Script::Answer("No");
  hit->cmdDelall_Click();
  EXPECT_EQ(PlayCount("00010012"), 12);
  EXPECT_EQ(hit->grdplaylist->ListCount(), 10);
  ASSERT_EQ(platform::ui::Script::Asked().size(), 1);
  EXPECT_EQ(platform::ui::Script::Asked().first().prompt, "คุณต้องการตั้งค่าเพลงยอดฮิตเป็นค่าเริ่มต้นใช่หรือไม่!");
  EXPECT_EQ(platform::ui::Script::Asked().first().title, "Sorvane Tunora Player 1.011");

  platform::ui::Script::Answer("Yes");
  hit->cmdDelall_Click();
  EXPECT_EQ(core::Conn().Scalar("SELECT COUNT(*) FROM song WHERE vote <> 0").toInt(), 0);
  EXPECT_EQ(hit->grdplaylist->ListCount(), 0);
}

TEST_F(HitPanelTest, SevenIdleSecondsCloseThePanelAndUntickTheBox) {
  hit->show();
  hit->Check1->setChecked(true);
  // With the count set to zero, six ticks leave the panel open and the seventh closes it.
  hit->Tc = 0;
  for (int i = 0; i < 6; ++i) hit->Timer2_Timer();
  EXPECT_TRUE(hit->isVisible());
  hit->Timer2_Timer();
  EXPECT_FALSE(hit->isVisible());
  EXPECT_FALSE(hit->Check1->isChecked());
  EXPECT_FALSE(hit->Timer2->isActive());
}

TEST_F(HitPanelTest, PlayWhileIdleQueuesTheHitForTheLoop) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  // With TimeShowPic at -1, the play click leaves the hit in the queue and sets the value to 0.
  main->TimeShowPic = -1;
  hit = core::Forms::Load<frmPlayListHit>();
  hit->Reload();
  hit->show();
  // Row 2 holds song 10.
  hit->grdplaylist->SetSelectedRow(2);
  hit->cmdPlay_Click();
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->entry(0).cells.mid(1, 3), QStringList({"เพลง 10", "song10.dat", "00010010"}));
  EXPECT_EQ(main->TimeShowPic, 0);
  EXPECT_FALSE(hit->isVisible());
}

TEST_F(HitPanelTest, PlayWhileASongRunsStartsTheHitAtOnceAndKeepsTheQueue) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  main->TimeShowPic = 0;
  Enqueue({"1", "รอคิว", "song1.dat", "00010001"});
  hit = core::Forms::Load<frmPlayListHit>();
  hit->Reload();
  hit->grdplaylist->SetSelectedRow(0);
  // Earlier opens are cleared so that only the file opened by the play click is counted.
  device->openedPaths.clear();
  hit->cmdPlay_Click();
  WaitForSongFileLook(main);
  ASSERT_EQ(device->openedPaths.size(), 1);
  EXPECT_TRUE(device->openedPaths.first().endsWith("song/ฮิต/song12.dat"));
  // Playing the hit at once adds one to its count, so 12 becomes 13.
  EXPECT_EQ(PlayCount("00010012"), 13);
  // The song already waiting in the queue stays there.
  EXPECT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(LogText().toStdString(), "");
}

}  // namespace
}  // namespace player::test
