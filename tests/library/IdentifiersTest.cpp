// Album identifiers, run numbers and song identifiers on a real database.
#include "LibraryFixture.h"
#include "library/Identifiers.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "platform/basic/BasicError.h"

namespace tunora::test {
namespace {

using library::clsAlbum;
using library::clsSong;

class IdentifierTest : public LibraryTest {};

TEST_F(IdentifierTest, AlbumCounterStartsAtOneAndOnlyGrows) {
  clsAlbum album;
  EXPECT_EQ(album.GetRunAlbum(), "0001");
  EXPECT_EQ(album.SaveRunAlbum("0001"), "");
  EXPECT_EQ(Scalar("SELECT album FROM runalbum").toString(), "0001");
  EXPECT_EQ(Scalar("SELECT count(*) FROM runalbum").toInt(), 1);
  EXPECT_EQ(album.GetRunAlbum(), "0002");
  album.SaveRunAlbum("0012");
  EXPECT_EQ(album.GetRunAlbum(), "0013");
  album.SaveRunAlbum("9999");
  EXPECT_EQ(album.GetRunAlbum(), "10000");
  EXPECT_EQ(Scalar("SELECT count(*) FROM runalbum").toInt(), 1);
}

TEST_F(IdentifierTest, DeletedAlbumIdentifierIsNotHandedOutAgain) {
  clsAlbum album;
  for (int i = 0; i < 3; ++i) {
    album.id = album.GetRunAlbum();
    album.nameAlbum = QStringLiteral("อัลบั้ม %1").arg(i);
    ASSERT_TRUE(album.saveData(album.id));
    album.SaveRunAlbum(album.GetRunAlbum());
  }
  ASSERT_TRUE(album.DelData("0003"));
  EXPECT_EQ(album.GetRunAlbum(), "0004");
}

TEST_F(IdentifierTest, BrokenAlbumCounterGivesEmptyTextAndALogEntry) {
  Exec("INSERT INTO runalbum (album) VALUES ('abc')");
  EXPECT_EQ(clsAlbum().GetRunAlbum(), "");
  EXPECT_TRUE(Log().contains("clsAlbum.GetRunAlbum=13 '  ")) << Log().toStdString();
  EXPECT_EQ(clsAlbum().SaveRunAlbum(""), "");
  EXPECT_EQ(Scalar("SELECT album FROM runalbum").toString(), "abc");  // an empty identifier stores nothing
}

TEST_F(IdentifierTest, RunNumbersPerAlbum) {
  clsSong song;
  EXPECT_EQ(song.GetRunSong("0012"), "0001");
  EXPECT_EQ(Scalar("SELECT idRun FROM runsong WHERE [group] = '0012'").toString(), "0001");
  EXPECT_EQ(song.GetRunSong("0012"), "0002");
  EXPECT_EQ(song.GetRunSong("0012"), "0002");  // nothing is stored until SaveRunsong
  EXPECT_EQ(song.SaveRunsong("0012", "0002"), "");
  EXPECT_EQ(song.GetRunSong("0012"), "0003");
  EXPECT_EQ(song.GetRunSong("0013"), "0001");  // each album counts on its own
  EXPECT_EQ(Scalar("SELECT count(*) FROM runsong").toInt(), 2);
}

TEST_F(IdentifierTest, AnAlbumHoldsAtMost9999NumberedSongs) {
  clsSong song;
  song.SaveRunsong("0001", "9998");
  EXPECT_EQ(song.GetRunSong("0001"), "9999");
  song.SaveRunsong("0001", "9999");
  EXPECT_EQ(song.GetRunSong("0001"), "");
  EXPECT_TRUE(Log().contains("clsSong.GetRunSong=6 '  ")) << Log().toStdString();
  // The manager's log shows the reason in a box.
  const QStringList asked = AskedPrompts();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_TRUE(asked.last().contains(QStringLiteral("มีเพลงครบ 9999 เพลงแล้ว"))) << asked.last().toStdString();
  // A run past the limit is never stored either.
  song.SaveRunsong("0001", "10000");
  EXPECT_EQ(Scalar("SELECT idRun FROM runsong WHERE [group] = '0001'").toString(), "9999");
}

TEST_F(IdentifierTest, RunNumbersInUseAreSkippedWhenTheCounterLagsBehind) {
  // A database whose run-number rows were lost or restored from an older copy:
  // the next run number handed out must not name a song that exists.
  InsertAlbum("0001", "First", home->file("a1"));
  InsertSong("10001", "0001", "One", "A", "1", "1.dat");
  InsertSong("10002", "0001", "Two", "A", "1", "2.dat");
  InsertSong("10004", "0001", "Four", "A", "1", "4.dat");
  clsSong song;
  EXPECT_EQ(song.GetRunSong("0001"), "0003");  // no run-number row, yet songs 1 and 2 exist
  EXPECT_EQ(Scalar("SELECT idRun FROM runsong WHERE [group] = '0001'").toString(), "0003");
  song.SaveRunsong("0001", "0003");
  EXPECT_EQ(song.GetRunSong("0001"), "0005");
  song.SaveRunsong("0001", "0001");  // a counter put back
  EXPECT_EQ(song.GetRunSong("0001"), "0003");

  // The import's road: the run number it gets never overwrites a song.
  const QString run = song.GetRunSong("0001");
  song.SaveRunsong("0001", run);
  ASSERT_TRUE(song.saveDataAll(library::ComposeSongId("0001", run), "0001", "New", "B", "1", "-", "n.dat", "", ""));
  EXPECT_EQ(Scalar("SELECT name FROM song WHERE id = '10002'").toString(), "Two");
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 4);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(IdentifierTest, EmptyAlbumGetsNoRunNumber) {
  EXPECT_EQ(clsSong().GetRunSong(" "), "");
  EXPECT_EQ(Scalar("SELECT count(*) FROM runsong").toInt(), 0);
}

TEST(SongIdentifier, AlbumNumberWithoutZerosThenFourDigitRun) {
  const struct {
    const char* album;
    const char* run;
    const char* id;
  } cases[] = {{"0012", "0005", "120005"},
               {"0001", "0001", "10001"},
               {"0100", "0001", "1000001"},
               {"10000", "0001", "100000001"},
               {"0001", "9999", "19999"}};
  for (const auto& c : cases) EXPECT_EQ(library::ComposeSongId(c.album, c.run), QString(c.id)) << c.album;
  EXPECT_THROW(library::ComposeSongId("0001", "10000"), platform::BasicError);
  EXPECT_THROW(library::ComposeSongId("0001", "0000"), platform::BasicError);
  EXPECT_THROW(library::ComposeSongId("", "0001"), platform::BasicError);
}

}  // namespace
}  // namespace tunora::test
