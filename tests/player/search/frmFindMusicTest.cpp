// The list search: the bound prefix search, the copy of the queue, writing it
// back on close, and keeping what was picked when the next song starts.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/mConfig.h"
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

// Fixture with one album and five songs in it; every test searches these, and some add more songs
// of their own.
class ListSearchTest : public PlayerFixture {
 protected:
  // Song 10003 gets a vote of 5, so it heads every list that is ordered by play count; the other
  // titles cover Thai text, a Latin title with an apostrophe and a title that starts with digits.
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
  // Collects one column's text from every row; the tests read column 2, which holds the song code.
  QStringList Column(platform::widgets::ListGrid* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->ListCount(); ++r) cells << grid->CellText(r, column);
    return cells;
  }
  frmFindMusic* Open() { return core::Forms::Load<frmFindMusic>(); }
};

// What the user types, in each mode: songs or nothing, never a failed
// statement. "%" and "_" are wildcards; the text is bound, so an apostrophe is
// a character; "%", ",", "*", "'" and blank alone list every song, most played
// first. Results come in Thai title order in every mode.
TEST_F(ListSearchTest, TypedTextsInEveryMode) {
  // 10003 leads because of its vote of 5; the others, with equal counts, fall back to code order.
  const QStringList all{"10003", "10001", "10002", "20001", "20002"};  // by play count, then code
  // Title order puts the digit title "100% Love" first, then the three Thai titles in Thai order,
  // then "Rock's Night".
  const QStringList byTitle{"20002", "10001", "10003", "10002", "20001"};  // digits, Thai, Latin
  // A 300-character text that no title starts with: it must give no rows, not a failed statement.
  const QString longText(300, QChar('a'));
  const struct {
    int mode;
    QString text;
    QStringList ids;
  } cases[] = {
      {SongPrefixSearch::Title, "ขอ", {"10001", "10003"}},
      {SongPrefixSearch::Title, "Rock's", {"20001"}},
      {SongPrefixSearch::Title, "rock", {"20001"}},  // Latin letters match either case
      {SongPrefixSearch::Title, "1%", {"20002"}},
      {SongPrefixSearch::Title, "%Love", {"20002"}},
      {SongPrefixSearch::Title, "%ธอ", {"10001", "10002"}},
      {SongPrefixSearch::Title, "_o", {"20001"}},
      {SongPrefixSearch::Title, "5%", {}},
      {SongPrefixSearch::Title, "\\", {}},
      {SongPrefixSearch::Title, "ั", {}},  // a Thai vowel alone
      {SongPrefixSearch::Title, "a'b", {}},
      {SongPrefixSearch::Title, longText, {}},
      {SongPrefixSearch::Code, "1", {"10001", "10003", "10002"}},  // by title in code mode too
      {SongPrefixSearch::Code, "1_", {"10001", "10003", "10002"}},
      {SongPrefixSearch::Code, "2%1", {"20001"}},
      {SongPrefixSearch::Code, "'", all},
      {SongPrefixSearch::Album, "ลูก", byTitle},
      {SongPrefixSearch::Album, "%ทุ่ง", byTitle},
      {SongPrefixSearch::Album, "x", {}},
      {SongPrefixSearch::Artist, "A", byTitle},
      {SongPrefixSearch::Artist, "_", byTitle},
      {SongPrefixSearch::Artist, "b", {}},
      {SongPrefixSearch::Artist, "%", all},
      {SongPrefixSearch::Title, ",", all},
      {SongPrefixSearch::Title, "*", all},
      {SongPrefixSearch::Title, "  ", all},
  };
  frmFindMusic* search = Open();
  // Each case is checked twice: through SongPrefixSearch::Run directly, then through the window's
  // box and results grid.
  for (const auto& c : cases) {
    // Run gets a copy because it may rewrite its text; the list-all inputs must come back emptied,
    // as the check below requires.
    QString text = c.text;
    QStringList ids;
    // The Row id is the song code, so this list can be compared with the expected codes.
    for (const SongPrefixSearch::Row& r : SongPrefixSearch::Run(text, c.mode)) ids << r.id;
    EXPECT_EQ(ids, c.ids) << c.mode << " " << c.text.toStdString();
    if (c.ids == all) {
      EXPECT_EQ(text, "") << c.text.toStdString();
    }
    // The window shows the same rows.
    search->optFind_Click(c.mode == 1 ? 0 : c.mode == 2 ? 1 : c.mode == 3 ? 2 : 3);
    // Setting the text runs the search at once, because the grid is read on the next line with no
    // event processing in between.
    search->txtFind->setText(c.text);
    EXPECT_EQ(Column(search->grdList, 2), c.ids) << c.mode << " " << c.text.toStdString();
  }
  // No case may have logged anything, so no typed text made a statement fail.
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ListSearchTest, TheAllSongsListFillsAsTheUserScrollsToItsLastSong) {
  // The 345 extra songs get codes 30000 to 30344. Every seventh one (i % 7 == 0) gets a null vote
  // and the rest get i % 5, from 0 to 4. With the five fixture songs that makes 350.
  core::Conn().Begin();
  for (int i = 0; i < 345; ++i)
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                         "VALUES (?, '0001', 'เพลง', '-', '1', 'z.dat', ?)",
                         {QString("3%1").arg(i, 4, 10, QChar('0')), i % 7 == 0 ? QVariant() : QVariant(i % 5)});
  core::Conn().Commit();
  // One song is queued first, so after the write-back the queue must hold two.
  Enqueue({"1", "a", "a.dat", "10001"});
  frmFindMusic* search = Open();
  search->show();
  QApplication::processEvents();
  ASSERT_LT(search->grdList->ListCount(), 350);  // a page, not the whole library
  // Each scroll to the bottom loads the next page; the loop stops once HasMoreRows is false, or
  // after 20 tries.
  for (int i = 0; i < 20 && search->grdList->HasMoreRows(); ++i) {
    search->grdList->scrollToBottom();
    QApplication::processEvents();
  }
  ASSERT_EQ(search->grdList->ListCount(), 350);
  // Most played first, never counted last, each song once, numbered on.
  QStringList ids = Column(search->grdList, 2);
  // If any song had been listed twice, removing duplicates would leave fewer than 350 codes.
  ids.removeDuplicates();
  EXPECT_EQ(ids.size(), 350);
  // Column 1 numbers the rows from 1 across pages, so row 349 must read "350".
  EXPECT_EQ(search->grdList->CellText(349, 1), "350");
  EXPECT_EQ(search->grdList->CellText(0, 2), "10003");
  // The last row must be a song with a null vote: uncounted songs sort after every counted one,
  // even a count of 0.
  EXPECT_EQ(core::Conn().Scalar("SELECT vote FROM song WHERE id = ?", {search->grdList->CellText(349, 2)}), QVariant());

  // The last song goes into the copy and Close writes it back.
  search->grdList->SetSelectedRow(349);
  // AddGrdMusic adds the selected result row to the copy of the queue (grdMusic); the real queue
  // changes only when cmdCancle_Click closes the window.
  search->AddGrdMusic();
  search->cmdCancle_Click();
  ASSERT_EQ(Queue()->ListCount(), 2);
  // Queue column 4 holds the song code; it must match the code of the last listed row.
  EXPECT_EQ(Queue()->cell(1, 4), ids.last());
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ListSearchTest, FromThePlayerWindowTheCopyComesFirstInTheTabOrder) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  // Writes the changMode setting before the key press that opens the search.
  mConfig::write_ini("display", "changMode", "1");
  main->Form_KeyPress('a');  // a typed key opens the list search
  frmFindMusic* search = core::Forms::IfLoaded<frmFindMusic>();
  ASSERT_NE(search, nullptr);
  // Opened by a key at the player window, the copy comes before the search box; opened directly,
  // the box comes first.
  ASSERT_EQ(search->TabOrder(), QList<QWidget*>({search->grdMusic, search->txtFind, search->grdList}));
  search->txtFind->setFocus();
  // Shift+Tab from the box must go back to the copy, the first widget in the tab order.
  QTest::keyClick(search->txtFind, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(search->focusWidget(), search->grdMusic);
  EXPECT_EQ(search->chkModeList, "");  // emptied by the load
  // The key that opened the window becomes the box's text.
  EXPECT_EQ(search->txtFind->text(), "a");
  search->cmdCancle_Click();
}

// Keys typed into a window, Thai characters as a Thai keyboard layout gives them.
void TypeInto(QWidget* to, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(to, c.toLatin1());
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
  }
}

// A title typed at the player window: the first key opens the search with
// it, unselected, and the next keys, typed into the box, follow it.
TEST_F(ListSearchTest, KeysTypedAtThePlayerWindowAllLandInTheBoxInOrder) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  // Timer1 is stopped so none of its ticks run between the typed keys.
  main->Timer1->stop();
  mConfig::write_ini("display", "changMode", "1");
  // A lowercase Latin title, a Thai title and a song code, so every kind of first key is covered.
  for (const QString& typed : {QStringLiteral("rock"), QStringLiteral("คิดถึง"), QStringLiteral("10002")}) {
    SCOPED_TRACE(typed.toStdString());
    // Only the first character goes to the player window; that key alone opens the search.
    TypeInto(main->Command1, typed.left(1));
    frmFindMusic* search = core::Forms::IfLoaded<frmFindMusic>();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(search->txtFind->text(), typed.left(1));
    // The first character must be unselected, with the cursor after it; otherwise the next key
    // would replace it instead of following it.
    EXPECT_FALSE(search->txtFind->hasSelectedText());
    EXPECT_EQ(search->txtFind->cursorPosition(), 1);
    TypeInto(search->txtFind, typed.mid(1));
    EXPECT_EQ(search->txtFind->text(), typed);
    EXPECT_EQ(search->txtFind->cursorPosition(), typed.size());
    ASSERT_EQ(search->grdList->ListCount(), 1);
    // "rock" finds 20001 by a title match that ignores case; "คิดถึง" (by title) and "10002" (by
    // code) both find 10002.
    const QString id = typed == "rock" ? "20001" : "10002";
    EXPECT_EQ(search->grdList->CellText(0, 2), id);
    search->cmdCancle_Click();
    Flush();
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ListSearchTest, OpenedOtherwiseTheSearchBoxComesFirst) {
  frmFindMusic* search = Open();
  EXPECT_EQ(search->TabOrder().first(), search->txtFind);
}

TEST_F(ListSearchTest, DraggedByItsBackground) {
  frmFindMusic* search = Open();
  search->show();
  QApplication::processEvents();
  const QPoint start = search->pos();
  // A point 3 pixels from the right edge of the top row, where childAt finds no control, so the
  // press lands on the window itself.
  const QPoint inside(search->width() - 3, 1);  // between the top controls and the edge
  ASSERT_EQ(search->childAt(inside), nullptr);
  QCursor::setPos(search->mapToGlobal(inside));
  QTest::mousePress(search, Qt::LeftButton, Qt::NoModifier, inside);
  // The local position stays the same while the global one moves by (40, 30); the window must move
  // by exactly that offset.
  QMouseEvent move(QEvent::MouseMove, QPointF(inside), QPointF(search->mapToGlobal(inside) + QPoint(40, 30)),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(search, &move);
  EXPECT_EQ(search->pos(), start + QPoint(40, 30));
  search->cmdCancle_Click();
}

TEST_F(ListSearchTest, AFailingStatementIsLoggedAndThePreviousRowsStay) {
  frmFindMusic* search = Open();
  search->txtFind->setText("ขอ");
  ASSERT_EQ(search->grdList->ListCount(), 2);
  // Renaming the album table makes the next search statement fail.
  core::Conn().Execute("ALTER TABLE album RENAME TO album_gone");
  search->txtFind->setText("ขอบ");
  // After the failure the grid still shows the two rows from "ขอ".
  EXPECT_EQ(Column(search->grdList, 2), QStringList({"10001", "10003"}));
  EXPECT_NE(LogText().indexOf("frmFindMusic.GetGrdList"), -1) << LogText().toStdString();
  // The logged text must contain the failing method's name and this error number.
  EXPECT_NE(LogText().indexOf("-2147467259"), -1) << LogText().toStdString();
}

TEST_F(ListSearchTest, TiesWithTheHundredthTitleAreKept) {
  // Adds 105 songs with one title and the same vote of 0. The search must return all 105, not stop
  // at 100, because the rows after the hundredth share its title.
  for (int i = 0; i < 105; ++i)
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                         "VALUES (?, '0001', 'ซ้ำ', '-', '1', 'z.dat', 0)",
                         {QString("3%1").arg(i, 4, 10, QChar('0'))});
  QString text = "ซ้ำ";
  EXPECT_EQ(SongPrefixSearch::Run(text, SongPrefixSearch::Title).size(), 105);
}

// The first 100 songs in title order, then only the songs that share the
// hundredth song's title: never one song more or fewer.
TEST_F(ListSearchTest, AHundredSongsAndTheTiesOfTheHundredthTitle) {
  struct Case {
    const char* name;
    // copies[t] is the number of songs with title t; listed is how many of them the search must
    // return.
    QList<int> copies;  // songs of each title, titles in their order
    int listed;
  };
  // distinct(n) gives n titles with one song each.
  const auto distinct = [](int n) { return QList<int>(n, 1); };
  // Worked cases: 99 single titles followed by four songs with one title puts those four at
  // positions 100 to 103, so 103 are listed. 98 singles followed by three songs with one title
  // fills positions 99 to 101, and the hundredth is one of them, so 101 are listed. If the
  // hundredth song's title is its own, exactly 100 are listed.
  const Case cases[] = {
      {"150 titles", distinct(150), 100},
      {"100 titles", distinct(100), 100},
      {"99 titles", distinct(99), 99},
      {"the hundredth title four times", distinct(99) + QList<int>{4} + distinct(10), 103},
      {"the 99th title three times", distinct(98) + QList<int>{3} + distinct(5), 101},
      {"ties earlier only", distinct(50) + QList<int>{20} + distinct(60), 100},
      {"the 101st starts a new title", distinct(99) + QList<int>{1, 2} + distinct(3), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Between cases, only the songs with codes starting with 3 are deleted; the fixture songs
    // start with 1 or 2 and stay.
    core::Conn().Execute("DELETE FROM song WHERE id LIKE '3%'");
    QStringList ids;
    for (int title = 0; title < c.copies.size(); ++title)
      for (int copy = 0; copy < c.copies[title]; ++copy) {
        // Codes are numbered in insertion order (30000, 30001 and on), which is also title order,
        // so the expected result is a prefix of ids.
        ids << QString("3%1").arg(ids.size(), 4, 10, QChar('0'));
        // Titles are zero-padded ("Tie 000", "Tie 001"), so their string order matches the order
        // they were inserted.
        core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                             "VALUES (?, '0001', ?, '-', '1', 'z.dat', 0)",
                             {ids.last(), QString("Tie %1").arg(title, 3, 10, QChar('0'))});
      }
    QString text = "Tie";
    QStringList shown;
    for (const SongPrefixSearch::Row& r : SongPrefixSearch::Run(text, SongPrefixSearch::Title)) shown << r.id;
    EXPECT_EQ(shown, ids.mid(0, c.listed));
  }
}

TEST_F(ListSearchTest, OpensOnEverySongAndSearchesAsTheUserTypes) {
  frmFindMusic* search = Open();
  // The window opens in mode 2 with all five songs listed.
  EXPECT_EQ(search->Mode(), 2);
  EXPECT_EQ(search->grdList->ListCount(), 5);
  search->txtFind->setText("คิด");
  EXPECT_EQ(Column(search->grdList, 2), QStringList({"10002"}));
  // A result row holds the row number, code, title, artist, file and album name.
  EXPECT_EQ(search->grdList->RowCells(0), QStringList({"1", "10002", "คิดถึงเธอ", "artist", "b.dat", "ลูกทุ่ง"}));
  search->optFind_Click(0);  // code mode empties the box and lists all
  EXPECT_EQ(search->Mode(), 1);
  EXPECT_EQ(search->txtFind->text(), "");
  EXPECT_EQ(search->grdList->ListCount(), 5);
}

TEST_F(ListSearchTest, TheFirstKeysChooseCodeOrTitleSearch) {
  frmFindMusic* search = Open();
  // A single "1" keeps mode 2; the second key, which makes the text "10", switches to code mode.
  search->txtFind->setText("1");  // as the player window hands over the first key
  EXPECT_EQ(search->Mode(), 2);
  QTest::keyClick(search->txtFind, Qt::Key_0);
  EXPECT_EQ(search->Mode(), 1);
  EXPECT_EQ(search->txtFind->text(), "10");
  // Even when matched by code, the results come in title order: ขอใจ…, ขอบคุณ, คิดถึงเธอ.
  EXPECT_EQ(Column(search->grdList, 2), QStringList({"10001", "10003", "10002"}));  // by title
  QTest::keyClick(search->txtFind, Qt::Key_0);  // longer texts keep the mode
  EXPECT_EQ(search->Mode(), 1);

  // In an empty box, a Thai first key switches back to title mode, and only 10002 starts with ค.
  search->txtFind->setText("");
  // Sent as Key_unknown with only the Thai text, as a Thai keyboard layout delivers it.
  QKeyEvent thai(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ค"));
  QApplication::sendEvent(search->txtFind, &thai);
  EXPECT_EQ(search->Mode(), 2);
  EXPECT_EQ(search->grdList->ListCount(), 1);
}

TEST_F(ListSearchTest, ClosingWritesTheCopyBackWithMarksAndNewPicks) {
  // A queued song with six cells; the write-back must keep all six.
  Enqueue({"1", "ขอใจเธอ", "a.dat", "10001", "30000", "200000"});
  // A queue entry for an opened file rather than a library song.
  Enqueue(QueueEntry::OpenedFile(2, "/media/คืนนี้.mp3").cells);
  frmFindMusic* search = Open();
  ASSERT_EQ(search->grdMusic->ListCount(), 2);
  EXPECT_EQ(search->grdMusic->RowCells(0).mid(0, 5), QStringList({"1", "A", "ขอใจเธอ", "a.dat", "10001"}));
  EXPECT_EQ(search->grdMusic->RowCells(1).mid(0, 5),
            QStringList({"2", "คืนนี้", "คืนนี้", "open", "/media/คืนนี้.mp3"}));

  search->txtFind->setText("คิด");
  QTest::keyClick(search->txtFind, Qt::Key_Return);  // add the first result
  search->cmdCancle_Click();

  // The queue gets back the two original entries plus the result added with Enter, numbered 3.
  ASSERT_EQ(Queue()->ListCount(), 3);
  EXPECT_EQ(Queue()->entry(0).cells, QStringList({"1", "ขอใจเธอ", "a.dat", "10001", "30000", "200000"}));
  // The opened file comes back with its path and "0" in its last two cells.
  EXPECT_EQ(Queue()->entry(1).cells, QStringList({"2", "คืนนี้", "open", "/media/คืนนี้.mp3", "0", "0"}));
  EXPECT_EQ(Queue()->entry(2).cells, QStringList({"3", "artist", "b.dat", "10002"}));
  // Closing unloads the window.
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
  // The player takes queue row 0 (10001) and reports it as started. The window must remove 10001
  // from the copy even though the drag moved it from row 0 to the end, then close and write back
  // the rest.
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
  // Dropping result row 0 onto copy row 1 inserts it there, and the rows below are renumbered: the
  // old second row becomes "3".
  emit search->grdMusic->DropList(search->grdList, 0, 1);
  EXPECT_EQ(search->grdMusic->ListCount(), 3);
  // A copy row holds the number, title, artist, file and code.
  EXPECT_EQ(search->grdMusic->RowCells(1).mid(0, 5), QStringList({"2", "ขอบคุณ", "artist", "c.dat", "10003"}));
  EXPECT_EQ(search->grdMusic->CellText(2, 1), "3");
}

TEST_F(ListSearchTest, KeysOfTheWindow) {
  Enqueue({"1", "a", "a.dat", "10001"});
  Enqueue({"2", "b", "b.dat", "10002"});
  frmFindMusic* search = Open();
  search->show();
  search->txtFind->setFocus();
  // Delete typed in the search box still removes a row of the copy.
  QTest::keyClick(search->txtFind, Qt::Key_Delete);  // the first copy row goes
  EXPECT_EQ(search->grdMusic->ListCount(), 1);
  QTest::keyClick(search->txtFind, Qt::Key_Escape);  // close, writing the copy back
  EXPECT_FALSE(core::Forms::IsLoaded<frmFindMusic>());
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->cell(0, 4), "10002");
}

// A held Enter: the press adds the first result to the copy, its repeats
// (in the box, then in the results, where the focus goes) add nothing.
TEST_F(ListSearchTest, AHeldEnterAddsTheResultOnce) {
  frmFindMusic* search = Open();
  search->show();
  search->txtFind->setFocus();
  search->txtFind->setText("ขอ");
  ASSERT_EQ(search->grdList->ListCount(), 2);
  const auto enter = [](QWidget* to, bool repeat) {
    // The last argument sets the event's autorepeat flag, which separates a held key from a new
    // press.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(to, &press);
  };
  enter(search->txtFind, false);
  ASSERT_EQ(search->grdMusic->ListCount(), 1);
  // The first two repeats go to the box and the rest to the results grid, where the focus moves;
  // none of them may add a row.
  for (int i = 0; i < 10; ++i) enter(i < 2 ? static_cast<QWidget*>(search->txtFind) : search->grdList, true);
  EXPECT_EQ(search->grdMusic->ListCount(), 1);
  enter(search->grdList, false);  // a new press adds again
  EXPECT_EQ(search->grdMusic->ListCount(), 2);
  search->cmdCancle_Click();
}

TEST_F(ListSearchTest, DeletingEveryRowAndClosingEmptiesTheQueue) {
  Enqueue({"1", "a", "a.dat", "10001"});
  Enqueue({"2", "b", "b.dat", "10002"});
  frmFindMusic* search = Open();
  // With no row selected, Delete removes the first row, so "B" moves up to row 0.
  search->cmdDel_Click();  // no selection: the first row
  EXPECT_EQ(search->grdMusic->RowCells(0).mid(0, 2), QStringList({"1", "B"}));
  search->cmdDel_Click();
  search->cmdCancle_Click();
  // Closing with an empty copy empties the queue.
  EXPECT_EQ(Queue()->ListCount(), 0);
}

TEST_F(ListSearchTest, PlayWhileIdleQueuesTheChosenRowFirst) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  // TimeShowPic is set to -1 so the check below can see that OK set it to 0.
  main->TimeShowPic = -1;
  frmFindMusic* search = Open();
  for (const char* title : {"ขอใจ", "คิด", "ขอบ"}) {
    search->txtFind->setText(title);
    search->AddGrdMusic();
  }
  // Row 1 of the copy holds 10002 (คิด). OK must queue it first, with the other rows after it in
  // their order.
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
  // The stored values are 15 times the pixel position: y 45 is stored as top 675 and x 30 as left
  // 450.
  EXPECT_EQ(platform::registry::GetSetting("karaoke", "sizeAddfile", "top"), "675");
  EXPECT_EQ(platform::registry::GetSetting("karaoke", "sizeAddfile", "left"), "450");
  // Opening again must restore the stored position and height.
  search = Open();
  EXPECT_EQ(search->y(), 45);
  EXPECT_EQ(search->x(), 30);
  EXPECT_EQ(search->height(), 150);
}

}  // namespace
}  // namespace player::test
