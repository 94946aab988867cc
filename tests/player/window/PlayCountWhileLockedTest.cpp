// Songs played while another program holds the library's write lock for
// longer than a statement waits (a database browser in a transaction, a
// second player's long write): the player's window answers meanwhile and
// every play is counted once the lock is free; at the program's end a count
// the library never took is named in log.txt.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

#include "core/Conn.h"
#include "core/Forms.h"
#include "core/mConfig.h"
#include "library/PlayCountQueue.h"
#include "player/search/frmFindMusicTV.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"
#include "support/WriteLockHolder.h"

namespace player::test {
namespace {

class PlayCountWhileLocked : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "Demo");
    AddSong("00010001", "0001", "เพลงหนึ่ง", "one.mp3");
    AddSong("00010002", "0001", "เพลงสอง", "two.mp3");
    AddSong("00010003", "0001", "เพลงสาม", "three.mp3");
    mConfig::write_ini("display", "changMode", "0");  // typed codes go to the overlay
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    main->Timer1->stop();  // the test drives the ticks
    overlay = core::Forms::IfLoaded<frmFindMusicTV>();
    ASSERT_NE(overlay, nullptr);
    overlay->Timer1->stop();
    overlay->Timer2->stop();
  }
  void Play(const QString& file, const QString& id) {
    Enqueue({"1", "title", file, id, "", ""});
    Tick(main);
  }

  frmMain* main = nullptr;
  frmFindMusicTV* overlay = nullptr;
  tunora::test::WriteLockHolder holder;
};

TEST_F(PlayCountWhileLocked, EveryPlayIsCountedOnceTheLockIsFreeAndTheWindowAnswersMeanwhile) {
  // Held 7 s: longer than any statement of the player waits for a lock.
  ASSERT_TRUE(holder.Start(home->file("karaoke.mdb"), 7, "UPDATE song SET vote = 10 WHERE id = '00010003';"))
      << holder.Output().toStdString();
  Play("one.mp3", "00010001");
  Play("two.mp3", "00010002");
  Play("one.mp3", "00010001");
  // The plays started without waiting for the lock: they are kept.
  ASSERT_TRUE(holder.Holding()) << "the window waited for the lock";
  EXPECT_EQ(library::PlayCountQueue::Pending(), 3);
  EXPECT_EQ(StoredPlayCount("00010001"), 0);
  // A key typed meanwhile is answered at once.
  QTest::keyClick(static_cast<QWidget*>(main->Command1), '2');
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->txtFind->text(), "2");
  EXPECT_TRUE(holder.Holding());

  ASSERT_TRUE(holder.Committed(120000)) << holder.Output().toStdString();
  EXPECT_TRUE(library::PlayCountQueue::WaitWritten(120000));
  EXPECT_EQ(PlayCount("00010001"), 2);
  EXPECT_EQ(PlayCount("00010002"), 1);
  EXPECT_EQ(PlayCount("00010003"), 10);  // the other program's write stands too
  // With nothing kept, a play is written as soon as the writer comes to it.
  Play("two.mp3", "00010002");
  EXPECT_EQ(PlayCount("00010002"), 2);
  EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
}

// Rows the window's thread changed through its own connection.
int WindowThreadWrites = 0;
std::thread::id WindowThread;
void CountWindowWrites(void*, int, const char*, const char* table, sqlite3_int64) {
  if (std::this_thread::get_id() == WindowThread && QByteArray(table).compare("song", Qt::CaseInsensitive) == 0)
    ++WindowThreadWrites;
}

// The window never writes (and so never commits) a count itself, the library
// free or locked: each play is handed on and lands in the order played.
TEST_F(PlayCountWhileLocked, TheWindowNeverWritesACountAndTheCountsLandInPlayOrder) {
  core::Conn().Execute("CREATE TABLE played (seq INTEGER PRIMARY KEY, id TEXT)");
  core::Conn().Execute("CREATE TRIGGER played_order AFTER UPDATE OF vote ON song "
                       "BEGIN INSERT INTO played (id) VALUES (new.id); END");
  WindowThread = std::this_thread::get_id();
  WindowThreadWrites = 0;
  sqlite3_update_hook(core::Conn().Handle(), &CountWindowWrites, nullptr);
  // The library free: the plays are still the writer's.
  Play("one.mp3", "00010001");
  Play("three.mp3", "00010003");
  // Another program takes the lock: the plays are kept behind those before.
  ASSERT_TRUE(holder.Start(home->file("karaoke.mdb"), 3)) << holder.Output().toStdString();
  Play("two.mp3", "00010002");
  Play("one.mp3", "00010001");
  EXPECT_TRUE(holder.Holding()) << "the window waited for the lock";
  ASSERT_TRUE(holder.Committed(120000)) << holder.Output().toStdString();
  EXPECT_TRUE(library::PlayCountQueue::WaitWritten(120000));
  sqlite3_update_hook(core::Conn().Handle(), nullptr, nullptr);
  EXPECT_EQ(WindowThreadWrites, 0) << "the window's thread wrote a play count";
  EXPECT_EQ(core::Conn().Scalar("SELECT group_concat(id, ' ') FROM (SELECT id FROM played ORDER BY seq)").toString(),
            "00010001 00010003 00010002 00010001");
  EXPECT_EQ(PlayCount("00010001"), 2);
  EXPECT_EQ(PlayCount("00010002"), 1);
  EXPECT_EQ(PlayCount("00010003"), 1);
  EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
}

TEST_F(PlayCountWhileLocked, AtTheEndACountTheLockStillKeepsOutIsNamedInTheLog) {
  ASSERT_TRUE(holder.Start(home->file("karaoke.mdb"), 60)) << holder.Output().toStdString();
  Play("two.mp3", "00010002");
  ASSERT_EQ(library::PlayCountQueue::Pending(), 1);
  // The end waits its bounded time, not for the lock.
  EXPECT_EQ(library::PlayCountQueue::Finish(200), 1);
  EXPECT_TRUE(holder.Holding());
  EXPECT_EQ(library::PlayCountQueue::Pending(), 0);
  const QString log = LogText();
  EXPECT_TRUE(log.contains("clsSong.saveDataVote")) << log.toStdString();
  EXPECT_TRUE(log.contains("1 play counts not written (songs 00010002)")) << log.toStdString();
}

}  // namespace
}  // namespace player::test
