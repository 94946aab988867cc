// The queue panel: numbering and count texts, moving and deleting rows, the
// idle close, the key filter, and starting a row at once.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/mci/RecordingBackend.h"
#include "platform/window/Window.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"
#include "media/support/TestMedia.h"

namespace player::test {
namespace {

class QueuePanelTest : public PlayerFixture {
 protected:
  QStringList Titles() {
    QStringList titles;
    for (int i = 0; i < Queue()->ListCount(); ++i) titles << Queue()->cell(i, 2);
    return titles;
  }
  QStringList Numbers() {
    QStringList numbers;
    for (int i = 0; i < Queue()->ListCount(); ++i) numbers << Queue()->cell(i, 1);
    return numbers;
  }
  void EnqueueTitles(const QStringList& titles) {
    for (const QString& t : titles) Enqueue({"0", t, t + ".dat", "id" + t});
  }
};

TEST_F(QueuePanelTest, CountTextReachesEveryLoadedCountLabel) {
  auto* hit = core::Forms::Load<frmPlayListHit>();
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  auto* overlay = core::Forms::Load<frmFindMusicTV>();
  Queue()->CountList();
  for (QLabel* label : {Queue()->lblQ, hit->lblQ, bar->lblQ, overlay->lblDetail, overlay->lblQ2})
    EXPECT_EQ(label->text(), ": :  0  : :");

  for (int i = 0; i < 12; ++i) Enqueue({"9", QString("song %1").arg(i), "a.dat", "1"});
  Queue()->CountList();
  for (QLabel* label : {Queue()->lblQ, hit->lblQ, bar->lblQ, overlay->lblDetail, overlay->lblQ2})
    EXPECT_EQ(label->text(), ": :  12 : :");
  EXPECT_EQ(Numbers().first(), "1");
  EXPECT_EQ(Numbers().last(), "12");
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(QueuePanelTest, MovingRowsUpAndDown) {
  EnqueueTitles({"A", "B", "C"});
  auto* grid = Queue()->grdplaylist;
  grid->SetSelectedRow(0);
  Queue()->ActiveKey(109);  // keypad minus: down
  EXPECT_EQ(Titles(), QStringList({"B", "A", "C"}));
  EXPECT_EQ(Queue()->ListIndex(), 1);
  EXPECT_EQ(Numbers(), QStringList({"1", "2", "3"}));
  Queue()->ActiveKey(187);  // main-block plus (the up button): up
  EXPECT_EQ(Titles(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(Queue()->ListIndex(), 0);

  // The first row does not move up, the last does not move down; the selection stays.
  Queue()->ActiveKey(107);
  EXPECT_EQ(Titles(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(Queue()->ListIndex(), 0);
  grid->SetSelectedRow(2);
  Queue()->ActiveKey(189);
  EXPECT_EQ(Titles(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(Queue()->ListIndex(), 2);

  // No selection: down changes nothing, up selects the first row.
  grid->SetSelectedRow(-1);
  Queue()->ActiveKey(189);
  EXPECT_EQ(Titles(), QStringList({"A", "B", "C"}));
  Queue()->ActiveKey(187);
  EXPECT_EQ(Queue()->ListIndex(), 0);
}

TEST_F(QueuePanelTest, DeletingRows) {
  EnqueueTitles({"A", "B", "C"});
  Queue()->grdplaylist->SetSelectedRow(2);
  Queue()->ActiveKey(46);
  EXPECT_EQ(Titles(), QStringList({"A", "B"}));
  EXPECT_EQ(Numbers(), QStringList({"1", "2"}));
  EXPECT_EQ(Queue()->ListIndex(), 1);  // the new last row
  Queue()->grdplaylist->SetSelectedRow(0);
  Queue()->ActiveKey(46);
  EXPECT_EQ(Titles(), QStringList({"B"}));
  EXPECT_EQ(Queue()->ListIndex(), 0);
  Queue()->ActiveKey(46);
  EXPECT_EQ(Queue()->ListCount(), 0);
  EXPECT_EQ(Queue()->ListIndex(), -1);
  EXPECT_EQ(Queue()->lblQ->text(), ": :  0  : :");
  Queue()->ActiveKey(46);  // nothing left: nothing happens
  EXPECT_EQ(Queue()->ListCount(), 0);
}

TEST_F(QueuePanelTest, DraggedRowLandsAtTheDropIndexAndNumbersFollow) {
  EnqueueTitles({"A", "B", "C", "D"});
  auto* grid = Queue()->grdplaylist;
  emit grid->DropList(grid, 0, 2);
  EXPECT_EQ(Titles(), QStringList({"B", "C", "A", "D"}));
  EXPECT_EQ(Numbers(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(QueuePanelTest, SevenIdleSecondsCloseThePanelAndActivityRestartsTheCount) {
  auto* panel = Queue();
  panel->show();
  panel->Tc = 0;
  for (int i = 0; i < 5; ++i) panel->Timer2_Timer();
  EXPECT_TRUE(panel->isVisible());
  emit panel->grdplaylist->Click();  // activity
  EXPECT_EQ(panel->Tc, 0);
  for (int i = 0; i < 6; ++i) panel->Timer2_Timer();
  EXPECT_TRUE(panel->isVisible());
  panel->Timer2_Timer();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(panel->Timer2->isActive());
  EXPECT_EQ(panel->Tc, 0);
}

TEST_F(QueuePanelTest, MainBlockMinusClosesThePanelWhileKeypadMinusMovesTheRow) {
  EnqueueTitles({"A", "B"});
  auto* panel = Queue();
  panel->show();
  panel->grdplaylist->SetSelectedRow(0);
  QTest::keyClick(panel->grdplaylist, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(Titles(), QStringList({"B", "A"}));
  EXPECT_TRUE(panel->isVisible());
  QTest::keyClick(panel->grdplaylist, Qt::Key_Minus);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(Titles(), QStringList({"B", "A"}));
}

TEST_F(QueuePanelTest, LosingTheFocusToAnotherWindowClosesThePanel) {
  auto* panel = Queue();
  panel->show();
  panel->activateWindow();
  QApplication::setActiveWindow(panel);
  ASSERT_TRUE(panel->isActiveWindow());
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(panel->Timer2->isActive());
}

TEST_F(QueuePanelTest, EnterStartsTheSelectedRowByItsSongId) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  AddAlbum("0001", "VCD1");
  AddAlbum("0002", "VCD2");
  AddSong("00010001", "0001", "เพลงแรก", "AVSEQ01.DAT");
  const QString second = AddSong("00020001", "0002", "เพลงสอง", "AVSEQ01.DAT");
  Enqueue({"1", "เพลงแรก", "AVSEQ01.DAT", "00010001"});
  Enqueue({"2", "เพลงสอง", "AVSEQ01.DAT", "00020001", "30000", "0"});
  Enqueue({"3", "เพลงแรก", "AVSEQ01.DAT", "00010001"});
  TakeCommands();
  device->openedPaths.clear();

  Queue()->grdplaylist->SetSelectedRow(1);
  Queue()->ActiveKey(13);
  WaitForSongFileLook(main);

  ASSERT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(device->openedPaths.first(), second);  // never the first album's file
  EXPECT_EQ(PlayCount("00020001"), 1);
  EXPECT_EQ(PlayCount("00010001"), 0);
  EXPECT_EQ(QueueKeys().size(), 2);  // the started row left the queue
  EXPECT_EQ(Queue()->cell(0, 4), "00010001");
  EXPECT_EQ(Queue()->cell(1, 4), "00010001");
  EXPECT_EQ(Queue()->Tc, 10);  // the panel hides at its next tick
  EXPECT_EQ(LogText().toStdString(), "");
}

// F9 at the player window shows the panel with row 1 highlighted; Enter,
// Delete and Down act on what is drawn, at every showing.
TEST_F(QueuePanelTest, KeysAfterF9ActOnTheHighlightedRowFromRowOne) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();
  AddAlbum("0001", "VCD1");
  for (const char* id : {"00010001", "00010002", "00010003", "00010004"})
    AddSong(id, "0001", QString("เพลง ") + id, QString(id) + ".dat");
  for (const char* id : {"00010001", "00010002", "00010003", "00010004"})
    Enqueue({"0", QString("เพลง ") + id, QString(id) + ".dat", id});
  frmPlayList* panel = Queue();
  const auto showPanel = [&] {
    QTest::keyClick(main->Command1, Qt::Key_F9);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->grdplaylist->SelectedRow(), 0);
    EXPECT_EQ(panel->grdplaylist->CurrentRow(), 0);
  };

  showPanel();
  QTest::keyClick(panel->grdplaylist, Qt::Key_Return);
  WaitForSongFileLook(main);
  EXPECT_EQ(PlayCount("00010001"), 1);
  EXPECT_EQ(QueueKeys(), QStringList({"00010002.dat", "00010003.dat", "00010004.dat"}));
  panel->closePanel();

  // Down, then a hide: the next showing starts from row 1 again.
  showPanel();
  QTest::keyClick(panel->grdplaylist, Qt::Key_Down);
  EXPECT_EQ(panel->grdplaylist->SelectedRow(), 1);
  panel->closePanel();
  showPanel();
  QTest::keyClick(panel->grdplaylist, Qt::Key_Delete);
  EXPECT_EQ(QueueKeys(), QStringList({"00010003.dat", "00010004.dat"}));
  QTest::keyClick(panel->grdplaylist, Qt::Key_Down);
  QTest::keyClick(panel->grdplaylist, Qt::Key_Return);
  WaitForSongFileLook(main);
  EXPECT_EQ(PlayCount("00010004"), 1);
  EXPECT_EQ(PlayCount("00010002") + PlayCount("00010003"), 0);
  EXPECT_EQ(QueueKeys(), QStringList({"00010003.dat"}));
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(QueuePanelTest, EnterOnAMissingFileLeavesThePlayingSongAlone) {
  StartPlayer();
  AddAlbum("0001", "VCD1");
  const QString playing = AddSong("00010001", "0001", "กำลังเล่น", "a.dat");
  Enqueue({"1", "หายไป", "/nowhere/gone.dat", "99999999"});
  core::Forms::IfLoaded<frmMain>()->showMovie(playing, nullptr, 0);
  TakeCommands();

  Queue()->grdplaylist->SetSelectedRow(0);
  Queue()->ActiveKey(13);
  WaitForSongFileLook(core::Forms::IfLoaded<frmMain>());

  for (const QString& command : TakeCommands()) EXPECT_FALSE(command.startsWith("close")) << command.toStdString();
  EXPECT_EQ(Queue()->ListCount(), 1);  // the row stays
  EXPECT_EQ(device->openAliases.size(), 1);
}

TEST_F(QueuePanelTest, DoubleClickOnAnOpenRowPlaysItsPathAndCountsNothing) {
  StartPlayer();
  const QString file = tunora::test::MediaFile(tunora::test::Media::Mp3);
  Enqueue(QueueEntry::OpenedFile(1, file).cells);
  auto* panel = Queue();
  panel->show();
  device->openedPaths.clear();

  panel->grdplaylist_ItemDblClick(0);
  WaitForSongFileLook(core::Forms::IfLoaded<frmMain>());

  ASSERT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(device->openedPaths.first(), file);
  EXPECT_EQ(panel->ListCount(), 0);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->Tc, 8);
}

// Two pixels a person tells apart (a gradient drawn afresh may differ in
// its last bit).
bool Differ(QRgb a, QRgb b) {
  constexpr int kSeen = 16;
  return qAbs(qRed(a) - qRed(b)) > kSeen || qAbs(qGreen(a) - qGreen(b)) > kSeen || qAbs(qBlue(a) - qBlue(b)) > kSeen;
}

// What the screen shows of a row against what the row is: its pixels in the
// panel's window as last put on the screen, against the panel drawn afresh,
// wherever it is not of the key colour (those pixels show what lies below).
// The row's title when they differ, "" when they match.
QString RowShownWrong(frmPlayList* panel, int row) {
  platform::widgets::ListGrid* grid = panel->grdplaylist;
  QWidget* viewport = grid->viewport();
  const QRect inGrid = grid->visualRect(grid->model()->index(row, 1)).united(
      grid->visualRect(grid->model()->index(row, 0)));
  const QRect rect = QRect(viewport->mapTo(panel, inGrid.topLeft()), inGrid.size())
                         .intersected(QRect(viewport->mapTo(panel, QPoint(0, 0)), viewport->size()))
                         .intersected(panel->rect());
  const QImage fresh = panel->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage shown = panel->screen()->grabWindow(panel->winId(), rect.x(), rect.y(), rect.width(), rect.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  if (shown.size() != fresh.size()) return "no picture of " + panel->cell(row, 2);
  const QRgb key = platform::window::kColorKeyBlue.rgb();
  for (int y = 0; y < fresh.height(); ++y) {
    for (int x = 0; x < fresh.width(); ++x) {
      if (fresh.pixel(x, y) != key && Differ(fresh.pixel(x, y), shown.pixel(x, y))) return panel->cell(row, 2);
    }
  }
  return {};
}

// After a move (numeric-pad minus, plus) or a delete, every row on the
// screen shows its own song, the highlighted one included, and Del takes out
// the song the highlighted row shows.
TEST_F(QueuePanelTest, EveryRowShowsItsOwnSongAfterAMoveOrADelete) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();
  EnqueueTitles({"Alpha", "Bravo", "Charlie", "Delta"});
  frmPlayList* panel = Queue();
  QTest::keyClick(main->Command1, Qt::Key_F9);
  ASSERT_TRUE(panel->isVisible());
  // Shown: the panel's window on the screen with the mask of what it shows.
  const auto settle = [&] {
    Flush();
    platform::window::RefreshColorKey(panel);
    Flush();
  };
  settle();

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList titles;
    int highlighted;
  };
  const Step steps[] = {
      {Qt::Key_Minus, Qt::KeypadModifier, {"Bravo", "Alpha", "Charlie", "Delta"}, 1},
      {Qt::Key_Minus, Qt::KeypadModifier, {"Bravo", "Charlie", "Alpha", "Delta"}, 2},
      {Qt::Key_Plus, Qt::KeypadModifier, {"Bravo", "Alpha", "Charlie", "Delta"}, 1},
      {Qt::Key_Delete, Qt::NoModifier, {"Bravo", "Charlie", "Delta"}, 1},
      {Qt::Key_Minus, Qt::KeypadModifier, {"Bravo", "Delta", "Charlie"}, 2},
      {Qt::Key_Delete, Qt::NoModifier, {"Bravo", "Delta"}, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.titles.join(' ').toStdString());
    QTest::keyClick(panel->grdplaylist, step.key, step.modifiers);
    settle();
    ASSERT_EQ(Titles(), step.titles);
    ASSERT_EQ(panel->ListIndex(), step.highlighted);
    for (int row = 0; row < panel->ListCount(); ++row)
      EXPECT_EQ(RowShownWrong(panel, row).toStdString(), "") << "row " << row + 1 << " shows another title";
  }
}

}  // namespace
}  // namespace player::test
