// Song records: writes, play counts, loads, descriptions, deletes, duplicates.
#include "LibraryFixture.h"
#include "core/Flavour.h"
#include "library/clsAlbum.h"
#include "library/PlayCountQueue.h"
#include "library/clsSong.h"
#include "core/Conn.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "support/OtherProgram.h"

namespace tunora::test {
namespace {

using library::clsSong;
using library::PlayCountQueue;

// Two albums: 0001 with group Tunora and type Pop, which getInfoSong reports, and 0012, which owns
// a clashing song id below.
class SongTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    InsertAlbum("0001", QStringLiteral("รวมฮิต"), Folder("song/0001"));
    Exec("UPDATE album SET groupSong = 'Tunora', typeSong = 'Pop' WHERE id = '0001'");
    InsertAlbum("0012", "Other", Folder("song/0012"));
  }
  QVariant SongValue(const QString& column, const QString& id) {
    // The column name is put into the text; the id is bound as a parameter.
    return Scalar(QStringLiteral("SELECT %1 FROM song WHERE id = ?1").arg(column), {id});
  }
};

TEST_F(SongTest, SaveDataAllAddsWithCountZeroAndNormalisedTexts) {
  clsSong s;
  // The arguments are id, album, title, artist, size, memo, file, start and stop. An empty start
  // is stored as "-".
  ASSERT_TRUE(s.saveDataAll("10001", "0001", "   ", QStringLiteral(" ศิลปิน "), "12.50", "-", "a.dat", "", "15000"));
  // A new song starts with a play count of 0.
  EXPECT_EQ(SongValue("vote", "10001").toInt(), 0);
  // A title that is only spaces is stored as "-", and the artist is trimmed.
  EXPECT_EQ(SongValue("name", "10001").toString(), "-");
  EXPECT_EQ(SongValue("namesong", "10001").toString(), QStringLiteral("ศิลปิน"));
  EXPECT_EQ(SongValue("sizeFile", "10001").toString(), "12.50");  // stored as given
  EXPECT_EQ(SongValue("Memmo", "10001").toString(), "-");
  EXPECT_EQ(SongValue("TimeStart", "10001").toString(), "-");
  EXPECT_EQ(SongValue("TimeStop", "10001").toString(), "15000");
}

TEST_F(SongTest, SaveDataAllUpdateKeepsAlbumAndCount) {
  clsSong s;
  s.saveDataAll("10001", "0001", "t", "a", "1", "-", "a.dat", "1", "2");
  Exec("UPDATE song SET vote = 7");
  // The update changes the texts and the file but keeps the album and the play count of 7.
  ASSERT_TRUE(s.saveDataAll("10001", "0001", "t2", "a2", "3", "m", "b.dat", "10", "20"));
  EXPECT_EQ(SongValue("name", "10001").toString(), "t2");
  EXPECT_EQ(SongValue("pathFileTo", "10001").toString(), "b.dat");
  EXPECT_EQ(SongValue("idAlbum", "10001").toString(), "0001");
  EXPECT_EQ(SongValue("vote", "10001").toInt(), 7);
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 1);
}

TEST_F(SongTest, SongOfAnotherAlbumIsNeverOverwritten) {
  // Album 1 run 20001 and album 12 run 0001 would both be "120001".
  clsSong s;
  ASSERT_TRUE(s.saveDataAll("120001", "0012", QStringLiteral("เพลงเดิม"), "a", "1", "-", "x.dat"));
  // The same id under album 0001 is refused. The stored row stays as it was, the refusal is
  // logged, and the user is told which album owns the id.
  EXPECT_FALSE(s.saveDataAll("120001", "0001", "intruder", "b", "2", "-", "y.dat"));
  EXPECT_EQ(SongValue("name", "120001").toString(), QStringLiteral("เพลงเดิม"));
  EXPECT_EQ(SongValue("pathFileTo", "120001").toString(), "x.dat");
  EXPECT_TRUE(Log().contains("clsSong.saveDataAll=")) << Log().toStdString();
  EXPECT_TRUE(AskedPrompts().join("\n").contains(QStringLiteral("เป็นเพลงของอัลบั้ม 0012 อยู่แล้ว")));
}

TEST_F(SongTest, EmptyIdentifierStoresNothing) {
  clsSong s;
  EXPECT_FALSE(s.saveDataAll("", "0001", "t", "a", "1", "-", "a.dat"));
  // An album id that is only a space is refused, just like an empty song id.
  EXPECT_FALSE(s.saveDataAll("10001", " ", "t", "a", "1", "-", "a.dat"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 0);
}

TEST_F(SongTest, OldFormatDatabaseRefusesTheWriteAndLogsIt) {
  UseDatabase(core::schema::Format::Old);
  EXPECT_FALSE(clsSong().saveDataAll("10001", "0001", "t", "a", "1", "-", "a.dat", "0", "0"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 0);
  // An old-format library refuses the write and logs the error number.
  EXPECT_TRUE(Log().contains("clsSong.saveDataAll=-2147467259")) << Log().toStdString();
}

TEST_F(SongTest, DatabaseWithoutTheListTableWorks) {
  Exec("DROP TABLE list");
  clsSong s;
  ASSERT_TRUE(s.saveDataAll("10001", "0001", "t", "a", "1", "-", "a.dat"));
  // saveDataVote only queues the count. WaitWritten blocks until the queued count is written, so
  // the checks after it see the new value.
  ASSERT_TRUE(s.saveDataVote("10001"));
  ASSERT_TRUE(PlayCountQueue::WaitWritten(60000));
  // Without the list table, both the save and the count still work and nothing is logged.
  EXPECT_EQ(s.GetDataCount(), "1");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(SongTest, SaveDataFSetsTitleArtistAndOnlyGivenMarks) {
  clsSong s;
  s.saveDataAll("10001", "0001", "t", "a", "1", "-", "a.dat", "100", "200");
  // A mark that is only spaces, or empty, leaves the stored start and stop as they were. Title and
  // artist are trimmed.
  ASSERT_TRUE(s.saveDataF("10001", " New ", "Artist's", "  ", ""));
  EXPECT_EQ(SongValue("name", "10001").toString(), "New");
  EXPECT_EQ(SongValue("namesong", "10001").toString(), "Artist's");
  EXPECT_EQ(SongValue("TimeStart", "10001").toString(), "100");
  EXPECT_EQ(SongValue("TimeStop", "10001").toString(), "200");
  ASSERT_TRUE(s.saveDataF("10001", "New", "A", "15000", "abc"));
  EXPECT_EQ(SongValue("TimeStart", "10001").toString(), "15000");
  // A stop that is not a number is stored as "0".
  EXPECT_EQ(SongValue("TimeStop", "10001").toString(), "0");
  // An unknown song id returns true and adds no row.
  EXPECT_TRUE(s.saveDataF("99999", "x", "y", "1", "2"));  // no such song: true, nothing added
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 1);
}

TEST_F(SongTest, PlayCountGrowsByOne) {
  clsSong s;
  s.saveDataAll("10001", "0001", "t", "a", "1", "-", "a.dat");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.saveDataVote("10001"));
  ASSERT_TRUE(PlayCountQueue::WaitWritten(60000));
  // Three queued counts raise the vote from 0 to 3.
  EXPECT_EQ(SongValue("vote", "10001").toInt(), 3);
  // An unknown id still returns true.
  EXPECT_TRUE(s.saveDataVote("nope"));
  InsertSong("10002", "0001", "t", "a", "1", "b.dat", QVariant());
  // A missing count cannot be increased: the writer says so in the log.
  s.saveDataVote("10002");
  ASSERT_TRUE(PlayCountQueue::WaitWritten(60000));
  // A NULL count stays NULL; NULL plus one is not turned into 1.
  EXPECT_TRUE(SongValue("vote", "10002").isNull());
  EXPECT_TRUE(Log().contains("clsSong.saveDataVote=94")) << Log().toStdString();
}

// A library another tool put into write-ahead-log mode, the player's list
// open on it, each play counted through a connection of the count's own,
// and another program (a host's check, a database browser) opening the
// library, writing and closing it in between: the library stays whole and
// every count of both is there.
TEST_F(SongTest, CountsOnALibraryInWalModeBesideAnotherProgramAllLand) {
  InsertSong("10001", "0001", "t", "a", "1", "a.dat", 0);
  InsertSong("10002", "0001", "u", "a", "1", "b.dat", 0);
  const QString library = core::Conn().FilePath();
  // The player's connection is closed so that the one-off shell can switch the file to
  // write-ahead-log mode, then the connection is opened again.
  core::Conn().Close();
  ASSERT_EQ(RunShellOnce(library, "PRAGMA journal_mode = WAL;"), "wal");
  core::Conn().OpenFile(library);
  clsSong s;
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(s.saveDataVote("10001"));
    ASSERT_TRUE(PlayCountQueue::WaitWritten(60000));
    // Between the player's counts, another process opens the library, adds one to song 10002 and
    // closes it again.
    EXPECT_EQ(RunShellOnce(library, "UPDATE song SET vote = vote + 1 WHERE id = '10002'; SELECT 'done';"), "done");
    EXPECT_EQ(SongValue("vote", "10001").toInt(), round);
    EXPECT_EQ(SongValue("vote", "10002").toInt(), round);
  }
  // Finish drains the count queue before the final close, so the integrity check runs on a file
  // nobody has open.
  PlayCountQueue::Finish(60000);
  core::Conn().Close();
  EXPECT_EQ(RunShellOnce(library, "PRAGMA integrity_check; SELECT group_concat(vote) FROM song ORDER BY id;"),
            "ok\n3,3");
}

TEST_F(SongTest, PlayerCountsWithIdsThePlayersQuoteHelperWouldHaveMangled) {
  core::SetFlavour(core::Flavour::Player);
  InsertSong("A&B:1", "0001", "t", "a", "1", "b.dat");
  // An id containing & and : is counted under exactly that id.
  ASSERT_TRUE(clsSong().saveDataVote("A&B:1"));
  ASSERT_TRUE(PlayCountQueue::WaitWritten(60000));
  EXPECT_EQ(SongValue("vote", "A&B:1").toInt(), 1);
}

TEST_F(SongTest, ClearingCounts) {
  InsertSong("10001", "0001", "a", "x", "1", "a.dat", 5);
  InsertSong("10002", "0001", "b", "x", "1", "b.dat", 2);
  clsSong s;
  // ClsVote with an id zeroes only that song.
  EXPECT_TRUE(s.ClsVote("10001"));
  EXPECT_EQ(SongValue("vote", "10001").toInt(), 0);
  EXPECT_EQ(SongValue("vote", "10002").toInt(), 2);
  // An id that is only spaces zeroes every song's count.
  EXPECT_TRUE(s.ClsVote("   "));
  EXPECT_EQ(Scalar("SELECT sum(vote) FROM song").toInt(), 0);
  Exec("UPDATE song SET vote = 4");
  // CleanDataHotVote zeroes the song and returns the id it was given, even when no song has that
  // id.
  EXPECT_EQ(s.CleanDataHotVote("10002"), "10002");
  EXPECT_EQ(SongValue("vote", "10002").toInt(), 0);
  EXPECT_EQ(s.CleanDataHotVote("77777"), "77777");
}

TEST_F(SongTest, GetDataLoadsAndFailsOnMissingRequiredColumns) {
  // The title is NULL and the artist has spaces around it.
  InsertSong("10001", "0001", QVariant(), "  x ", "3.5", "a.dat");
  clsSong s;
  ASSERT_TRUE(s.GetData("10001"));
  EXPECT_EQ(s.id, "10001");
  EXPECT_EQ(s.IdAlbum, "0001");
  // A NULL title loads as "-".
  EXPECT_EQ(s.Name, "-");
  // The artist is trimmed.
  EXPECT_EQ(s.nameSong, "x");
  EXPECT_EQ(s.sizeFile, "3.5");
  EXPECT_EQ(s.pathFileTo, "a.dat");
  EXPECT_FALSE(s.GetData("none"));
  InsertSong("10002", "0001", "t", "a", "1", QVariant());
  // A NULL file is a required column, so the load fails and is logged with 94.
  EXPECT_FALSE(s.GetData("10002"));
  EXPECT_TRUE(Log().contains("clsSong.GetData=94")) << Log().toStdString();
}

TEST_F(SongTest, InfoTextJoinsSongAndAlbum) {
  InsertSong("10001", "0001", QStringLiteral("ลมหนาว"), QStringLiteral("ทูโนรา"), "1", "a.dat");
  InsertSong("990001", "0099", "orphan", "x", "1", "b.dat");
  clsSong s;
  EXPECT_EQ(s.getInfoSong("10001"),
            QStringLiteral("เพลง:ลมหนาว /  ศิลปิน :ทูโนรา /  อัลบั้ม :รวมฮิต /  ค่าย :Tunora /  ประเภท :Pop"));
  // Without an album row the join finds nothing, and the result is empty.
  EXPECT_EQ(s.getInfoSong("990001"), "");  // no album row
  // The id is used as a value, so the song table survives the text.
  EXPECT_EQ(s.getInfoSong("x'; DROP TABLE song; --"), "");
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 2);
}

TEST_F(SongTest, DuplicateCheckByTitleAndArtist) {
  InsertSong("10001", "0001", "Don't Stop", QStringLiteral("วง 'A'"), "1", "a.dat");
  clsSong s;
  // The title matches without regard to case or the spaces around it, and the reply shows the
  // stored spelling.
  EXPECT_EQ(s.ReplaceSong(" don't stop ", QStringLiteral("วง 'A'")),
            QStringLiteral("ชื่อ : [ Don't Stop ]  ศิลปิน  : [ วง 'A' ]"));
  // The same title with another artist is not a duplicate.
  EXPECT_EQ(s.ReplaceSong("Don't Stop", "Other"), "");
  core::SetFlavour(core::Flavour::Player);
  // The Player flavour checks the title alone and reports the album id.
  EXPECT_EQ(s.ReplaceSong("Don't Stop"), QStringLiteral("ชื่อ : [ Don't Stop ]  อัลบั้ม  : [ 0001 ]"));
}

TEST_F(SongTest, DeletesTouchOnlyTheirRows) {
  InsertSong("10001", "0001", "a", "x", "1", "a.dat");
  InsertSong("10002", "0001", "b", "x", "1", "b.dat");
  InsertSong("120001", "0012", "c", "x", "1", "c.dat");
  Exec("INSERT INTO runsong ([group], idRun) VALUES ('0001', '0002'), ('0012', '0001')");
  clsSong s;
  EXPECT_TRUE(s.DelData("10002"));
  // DelDataAll removes every song of album 0001 and leaves 0012's song.
  EXPECT_TRUE(s.DelDataAll("0001"));
  EXPECT_EQ(Scalar("SELECT group_concat(id) FROM song").toString(), "120001");
  EXPECT_TRUE(s.DelDataRunSong("0001"));
  // Removing the run counter of an album that has none still succeeds.
  EXPECT_TRUE(s.DelDataRunSong("0404"));
  EXPECT_EQ(Scalar("SELECT group_concat([group]) FROM runsong").toString(), "0012");
  EXPECT_TRUE(s.chkID("10001"));
  // chkID is true for an id no song has and false for one that is in use.
  EXPECT_FALSE(s.chkID("120001"));
}

TEST_F(SongTest, LongThaiTextsWithCombiningMarksRoundTrip) {
  QString title;
  while (title.size() < 1000) title += QStringLiteral("น้ำตาที่ไหลริน ");
  // The text is cut to 1000 characters and trimmed. It is full of combining marks, so the cut can
  // fall between a base letter and its mark.
  title = title.left(1000).trimmed();
  const QString artist = QStringLiteral("ก่อน\"หลัง\"; 100%_'");
  clsSong s;
  ASSERT_TRUE(s.saveDataAll("10001", "0001", title, artist, "1", "-", "a.dat"));
  ASSERT_TRUE(s.GetData("10001"));
  EXPECT_EQ(s.Name, title);
  EXPECT_EQ(s.nameSong, artist);
  // The long title and the artist's quotes, semicolon, percent sign and underscore survive both
  // the stored value and the duplicate lookup.
  EXPECT_EQ(s.ReplaceSong(title, artist), QStringLiteral("ชื่อ : [ ") + title + QStringLiteral(" ]  ศิลปิน  : [ ") +
                                               artist + QStringLiteral(" ]"));
}

TEST_F(SongTest, PlayerFormStoresTrimmedTextsWithoutMarks) {
  core::SetFlavour(core::Flavour::Player);
  // The Player flavour trims the title, keeps an empty artist empty instead of "-", and does not
  // store the start mark.
  ASSERT_TRUE(clsSong().saveDataAll("10001", "0001", " t ", "", "1", " m ", "a.dat", "5", "6"));
  EXPECT_EQ(SongValue("name", "10001").toString(), "t");
  EXPECT_EQ(SongValue("namesong", "10001").toString(), "");
  EXPECT_TRUE(SongValue("TimeStart", "10001").isNull());
}

// A library whose file is write-protected keeps its counts; the player says
// so in the log instead of pretending it counted.
TEST_F(SongTest, PlayCountOfAReadOnlyLibraryFailsAndIsLogged) {
  InsertSong("10001", "0001", "t", "a", "1", "f.dat", 4);
  const QString file = core::Conn().FilePath();
  // The connection is closed before the file is made read-only and then opened again, so the open
  // happens on the read-only file.
  core::Conn().Close();
  platform::fso().SetReadOnly(file, true);
  core::Conn().OpenFile(file);
  clsSong song;
  song.saveDataVote("10001");
  ASSERT_TRUE(PlayCountQueue::WaitWritten(60000));
  // The count stays at 4.
  EXPECT_EQ(Scalar("SELECT vote FROM song WHERE id = '10001'").toInt(), 4);
  // The log names the error number, the reason and the library file.
  EXPECT_TRUE(Log().contains("clsSong.saveDataVote=-2147467259 '  The database file is read-only: " + file))
      << Log().toStdString();
  platform::fso().SetReadOnly(file, false);
}

}  // namespace
}  // namespace tunora::test
