// The list search: the bound prefix search, the copy of the queue, writing it
// back on close, and keeping what was picked when the next song starts.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmPlayList.h"
#include "player/search/SongPrefixSearch.h"
#include "player/search/frmFindMusic.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

class ListSearchTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "ลูกทุ่ง");
    AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร", "a.dat");
    AddSong("10002", "0001", "คิดถึงเธอ", "b.dat");
    AddSong("10003", "0001", "ขอบคุณ", "c.dat");
    AddSong("20001", "0001", "Rock's Night", "d.dat");
    AddSong("20002", "0001", "100% Love", "e.dat");
    core::Conn().Execute("UPDATE song SET vote = 5 WHERE id = '10003'");
  }
  QStringList Column(platform::widgets::ListGrid* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->ListCount(); ++r) cells << grid->CellText(r, column);
    return cells;
  }
  frmFindMusic* Open() { return core::Forms::Load<frmFindMusic>(); }
};

TEST_F(ListSearchTest, PrefixSearchByModeIsBoundAndLiteral) {
  QString text = "ขอ";
  auto rows = SongPrefixSearch::Run(text, SongPrefixSearch::Title);
  ASSERT_EQ(rows.size(), 2);
  text = "Rock's";  // an apostrophe is just a character
  rows = SongPrefixSearch::Run(text, SongPrefixSearch::Title);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].id, "20001");
  text = "1";  // code mode, ordered by title
  rows = SongPrefixSearch::Run(text, SongPrefixSearch::Code);
  ASSERT_EQ(rows.size(), 3);
  text = "10";
  EXPECT_EQ(SongPrefixSearch::Run(text, SongPrefixSearch::Title).size(), 1);  // "100% Love"
  text = "1_";
  EXPECT_EQ(SongPrefixSearch::Run(text, SongPrefixSearch::Code).size(), 0);  // "_" is no wildcard
  text = "ลูก";
  EXPECT_EQ(SongPrefixSearch::Run(text, SongPrefixSearch::Album).size(), 5);
  for (const char* all : {"%", ",", "*", "'", "  "}) {
    text = all;
    rows = SongPrefixSearch::Run(text, SongPrefixSearch::Title);
    EXPECT_EQ(rows.size(), 5) << all;
    EXPECT_EQ(rows[0].id, "10003") << all;  // most played first
    EXPECT_EQ(text, "") << all;
  }
}

TEST_F(ListSearchTest, TiesWithTheHundredthTitleAreKept) {
  for (int i = 0; i < 105; ++i)
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                         "VALUES (?, '0001', 'ซ้ำ', '-', '1', 'z.dat', 0)",
                         {QString("3%1").arg(i, 4, 10, QChar('0'))});
  QString text = "ซ้ำ";
  EXPECT_EQ(SongPrefixSearch::Run(text, SongPrefixSearch::Title).size(), 105);
}

TEST_F(ListSearchTest, OpensOnEverySongAndSearchesAsTheUserTypes) {
  frmFindMusic* search = Open();
  EXPECT_EQ(search->Mode(), 2);
  EXPECT_EQ(search->grdList->ListCount(), 5);
  search->txtFind->setText("คิด");
  EXPECT_EQ(Column(search->grdList, 2), QStringList({"10002"}));
  EXPECT_EQ(search->grdList->RowCells(0), QStringList({"1", "10002", "คิดถึงเธอ", "artist", "b.dat", "ลูกทุ่ง"}));
  search->optFind_Click(0);  // code mode empties the box and lists all
  EXPECT_EQ(search->Mode(), 1);
  EXPECT_EQ(search->txtFind->text(), "");
  EXPECT_EQ(search->grdList->ListCount(), 5);
}

TEST_F(ListSearchTest, TheFirstKeysChooseCodeOrTitleSearch) {
  frmFindMusic* search = Open();
  search->txtFind->setText("1");  // as the player window hands over the first key
  EXPECT_EQ(search->Mode(), 2);
  QTest::keyClick(search->txtFind, Qt::Key_0);
  EXPECT_EQ(search->Mode(), 1);
  EXPECT_EQ(search->txtFind->text(), "10");
  EXPECT_EQ(Column(search->grdList, 2), QStringList({"10001", "10003", "10002"}));  // by title
  QTest::keyClick(search->txtFind, Qt::Key_0);  // longer texts keep the mode
  EXPECT_EQ(search->Mode(), 1);

  search->txtFind->setText("");
  QKeyEvent thai(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ค"));
  QApplication::sendEvent(search->txtFind, &thai);
  EXPECT_EQ(search->Mode(), 2);
  EXPECT_EQ(search->grdList->ListCount(), 1);
}

TEST_F(ListSearchTest, ClosingWritesTheCopyBackWithMarksAndNewPicks) {
  Enqueue({"1", "ขอใจเธอ", "a.dat", "10001", "30000", "200000"});
  Enqueue(QueueEntry::OpenedFile(2, "/media/คืนนี้.mp3").cells);
  frmFindMusic* search = Open();
  ASSERT_EQ(search->grdMusic->ListCount(), 2);
  EXPECT_EQ(search->grdMusic->RowCells(0).mid(0, 5), QStringList({"1", "A", "ขอใจเธอ", "a.dat", "10001"}));
  EXPECT_EQ(search->grdMusic->RowCells(1).mid(0, 5),
            QStringList({"2", "คืนนี้", "คืนนี้", "open", "/media/คืนนี้.mp3"}));

  search->txtFind->setText("คิด");
  QTest::keyClick(search->txtFind, Qt::Key_Return);  // add the first result
  search->cmdCancle_Click();

  ASSERT_EQ(Queue()->ListCount(), 3);
  EXPECT_EQ(Queue()->entry(0).cells, QStringList({"1", "ขอใจเธอ", "a.dat", "10001", "30000", "200000"}));
  EXPECT_EQ(Queue()->entry(1).cells, QStringList({"2", "คืนนี้", "open", "/media/คืนนี้.mp3", "0", "0"}));
  EXPECT_EQ(Queue()->entry(2).cells, QStringList({"3", "artist", "b.dat", "10002"}));
  EXPECT_FALSE(core::Forms::IsLoaded<frmFindMusic>());
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ListSearchTest, PicksSurviveTheNextQueuedSongStarting) {
  Enqueue({"1", "ขอใจเธอ", "a.dat", "10001"});
  Enqueue({"2", "ขอบคุณ", "c.dat", "10003"});
  frmFindMusic* search = Open();
  search->txtFind->setText("คิด");
  search->AddGrdMusic();
  // The user moves the first row to the end, then the player starts queue row 0.
  emit search->grdMusic->DropList(search->grdMusic, 0, 3);
  Queue()->removeEntry(0);
  search->SongStartedFromQueue(0);

  EXPECT_FALSE(core::Forms::IsLoaded<frmFindMusic>());
  QStringList ids;
  for (int i = 0; i < Queue()->ListCount(); ++i) ids << Queue()->cell(i, 4);
  EXPECT_EQ(ids, QStringList({"10003", "10002"}));
}

TEST_F(ListSearchTest, AResultDraggedOntoTheCopyLandsAtTheDropRow) {
  Enqueue({"1", "a", "a.dat", "10001"});
  Enqueue({"2", "b", "b.dat", "10002"});
  frmFindMusic* search = Open();
  search->txtFind->setText("ขอบ");
  ASSERT_EQ(search->grdList->ListCount(), 1);
  emit search->grdMusic->DropList(search->grdList, 0, 1);
  EXPECT_EQ(search->grdMusic->ListCount(), 3);
  EXPECT_EQ(search->grdMusic->RowCells(1).mid(0, 5), QStringList({"2", "ขอบคุณ", "artist", "c.dat", "10003"}));
  EXPECT_EQ(search->grdMusic->CellText(2, 1), "3");
}

TEST_F(ListSearchTest, KeysOfTheWindow) {
  Enqueue({"1", "a", "a.dat", "10001"});
  Enqueue({"2", "b", "b.dat", "10002"});
  frmFindMusic* search = Open();
  search->show();
  search->txtFind->setFocus();
  QTest::keyClick(search->txtFind, Qt::Key_Delete);  // the first copy row goes
  EXPECT_EQ(search->grdMusic->ListCount(), 1);
  QTest::keyClick(search->txtFind, Qt::Key_Escape);  // close, writing the copy back
  EXPECT_FALSE(core::Forms::IsLoaded<frmFindMusic>());
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->cell(0, 4), "10002");
}

TEST_F(ListSearchTest, DeletingEveryRowAndClosingEmptiesTheQueue) {
  Enqueue({"1", "a", "a.dat", "10001"});
  Enqueue({"2", "b", "b.dat", "10002"});
  frmFindMusic* search = Open();
  search->cmdDel_Click();  // no selection: the first row
  EXPECT_EQ(search->grdMusic->RowCells(0).mid(0, 2), QStringList({"1", "B"}));
  search->cmdDel_Click();
  search->cmdCancle_Click();
  EXPECT_EQ(Queue()->ListCount(), 0);
}

TEST_F(ListSearchTest, PlayWhileIdleQueuesTheChosenRowFirst) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  main->TimeShowPic = -1;
  frmFindMusic* search = Open();
  for (const char* title : {"ขอใจ", "คิด", "ขอบ"}) {
    search->txtFind->setText(title);
    search->AddGrdMusic();
  }
  search->grdMusic->SetSelectedRow(1);
  search->cmdOk_Click();
  QStringList ids;
  for (int i = 0; i < Queue()->ListCount(); ++i) ids << Queue()->cell(i, 4);
  EXPECT_EQ(ids, QStringList({"10002", "10001", "10003"}));
  EXPECT_EQ(main->TimeShowPic, 0);
  EXPECT_FALSE(core::Forms::IsLoaded<frmFindMusic>());
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ListSearchTest, GeometryIsStoredAndRestored) {
  frmFindMusic* search = Open();
  search->move(30, 45);
  search->resize(search->width(), 150);
  search->cmdCancle_Click();
  Flush();
  EXPECT_EQ(platform::registry::GetSetting("karaoke", "sizeAddfile", "top"), "675");
  EXPECT_EQ(platform::registry::GetSetting("karaoke", "sizeAddfile", "left"), "450");
  search = Open();
  EXPECT_EQ(search->y(), 45);
  EXPECT_EQ(search->x(), 30);
  EXPECT_EQ(search->height(), 150);
}

}  // namespace
}  // namespace player::test
