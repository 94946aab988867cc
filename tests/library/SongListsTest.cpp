// Song lists and library totals.
#include <QDir>
#include <QFile>

#include "LibraryFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "library/SizeText.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace tunora::test {
namespace {

using library::clsSong;
using library::MatchMode;
using library::SongField;

// Each test starts with two albums: 0001, whose folder is made and whose name holds a semicolon,
// and 0002, whose folder path is never made here.
class SongListTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    albumFolder = Folder("song/0001");
    // The semicolon in the album name checks that cells holding ';' are not split apart in any
    // list that shows the album name.
    InsertAlbum("0001", QStringLiteral("รวม;ฮิต"), albumFolder);
    InsertAlbum("0002", "Gone", home->file("missing-folder"));
  }
  QString albumFolder;
  // One grid is reused by every call in a test, so each list call must replace the rows left by
  // the previous one.
  platform::widgets::ListGrid grid;
  clsSong song;
};

TEST_F(SongListTest, SongListRowsKeepCellsApartAndShowWhetherTheFileIsThere) {
  // The name has spaces at both ends and a semicolon, the size is "12.50", and the file name holds
  // a semicolon. The row expected below shows the name trimmed, the size as "12.5MB" and the file
  // name whole.
  InsertSong("10002", "0001", QStringLiteral(" ลม;หนาว "), "A;B", "12.50", "b;1.dat");
  InsertSong("10001", "0001", "First", "X", "3", "a.dat");
  // TimeStart shows as written ("1500"), while the '-' stop mark shows as "0" in the last cell.
  Exec("UPDATE song SET TimeStart = '1500', TimeStop = '-' WHERE id = '10002'");
  MakeFile(albumFolder + "/b;1.dat");

  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  ASSERT_EQ(grid.ListCount(), 2);
  // 10001 was inserted after 10002 but comes first, so rows follow song id. The first cell is a
  // running row number, so the second row's is "2".
  EXPECT_EQ(grid.RowCells(0)[1], "10001");  // song-id order
  // Cells are: row number, id, trimmed name, artist, size with "MB", file name, full path under
  // the album folder, start and stop.
  EXPECT_EQ(grid.RowCells(1), (QStringList{"2", "10002", QStringLiteral("ลม;หนาว"), "A;B", "12.5MB", "b;1.dat",
                                           albumFolder + "/b;1.dat", "1500", "0"}));
  // Only b;1.dat was made, so row 1 gets picture 4 and row 0, whose a.dat is absent, gets picture
  // 5.
  EXPECT_EQ(grid.CellPicture(0, 1), 5);
  EXPECT_EQ(grid.CellPicture(1, 1), 4);
  // Album 0002 has no songs, so the call returns false and leaves the grid empty.
  EXPECT_FALSE(song.GetDataGrd("0002", grid));
  EXPECT_EQ(grid.ListCount(), 0);
}

// Two album rows with one id (left by an older program) list each song once
// per album row: each row's file is looked for in that row's own folder.
TEST_F(SongListTest, EachRowOfTwinAlbumsLooksForItsFileInItsOwnFolder) {
  // The twin album rows differ only in letter case and point at different folders.
  const QString twin = Folder("song/twin");
  InsertAlbum("0003A", "Twin one", albumFolder);
  InsertAlbum("0003a", "Twin two", twin);
  InsertSong("30001", "0003a", "a", "x", "1", "a.dat");
  InsertSong("30002", "0003a", "b", "x", "1", "b.dat");
  MakeFile(albumFolder + "/a.dat");
  MakeFile(twin + "/b.dat");
  // The expected list holds four rows, two songs times two album rows, so the id "0003a" joins
  // both album rows whatever their case.
  ASSERT_TRUE(song.GetDataGrd("0003a", grid));
  QStringList shown;
  // Cell 6 is the full path; pairing it with the picture and sorting makes the check independent
  // of row order.
  for (int r = 0; r < grid.ListCount(); ++r) shown << grid.RowCells(r)[6] + " " + QString::number(grid.CellPicture(r, 1));
  shown.sort();
  EXPECT_EQ(shown, (QStringList{albumFolder + "/a.dat 4", albumFolder + "/b.dat 5", twin + "/a.dat 5",
                                twin + "/b.dat 4"}));
}

TEST_F(SongListTest, SongWithoutFileNameWarnsAndStillGetsItsRow) {
  InsertSong("10001", "0001", "t", "a", QVariant(), QVariant());
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  // A NULL file name shows as "-", a NULL size as "0MB", and the row still gets the missing-file
  // picture.
  EXPECT_EQ(grid.RowCells(0)[5], "-");
  EXPECT_EQ(grid.RowCells(0)[4], "0MB");
  EXPECT_EQ(grid.CellPicture(0, 1), 5);
  // Exactly one prompt is asked, naming the song id.
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("ไม่พบตำแหน่งไฟล์ ของรหัส 10001 กรุณาตรวจสอบ")});
}

TEST_F(SongListTest, FindByFixedFieldAndMatchModeWithTheTextBound) {
  InsertSong("10001", "0001", "Love Song", "Ann", "12.5", "a.dat");
  InsertSong("10002", "0001", "Don't Go", "Bee", "5", "b.dat");
  InsertSong("10003", "0001", "50% Off", "Cat", "13.5", "c.dat");
  InsertSong("20001", "0002", QStringLiteral("เพลงรัก"), "Ann", QVariant(), "d.dat");
  // Each case names a field, a match mode, the typed text and the ids expected in grid column 1,
  // in that order.
  const struct {
    SongField field;
    MatchMode mode;
    const char* text;
    QStringList ids;
  } cases[] = {
      {SongField::Name, MatchMode::StartsWith, "lo", {"10001"}},
      {SongField::Name, MatchMode::Contains, "o", {"10001", "10002", "10003"}},
      {SongField::Name, MatchMode::EndsWith, "go", {"10002"}},
      {SongField::Name, MatchMode::StartsWith, "Don't", {"10002"}},
      {SongField::Name, MatchMode::StartsWith, "50%", {"10003"}},           // "%" stays a wildcard
      {SongField::Name, MatchMode::StartsWith, "_ove", {"10001"}},          // so does "_"
      {SongField::Name, MatchMode::Contains, "รัก", {"20001"}},
      {SongField::Artist, MatchMode::StartsWith, "ann", {"10001", "20001"}},
      {SongField::Album, MatchMode::StartsWith, "Gone", {"20001"}},
      {SongField::Id, MatchMode::StartsWith, "1000", {"10001", "10002", "10003"}},
      {SongField::Size, MatchMode::StartsWith, "5%", {"10002"}},            // val() gives 5, not 5.0
      {SongField::Name, MatchMode::StartsWith, "' OR 1=1 --", {}},
  };
  // The grid is not cleared between cases, so every expected list also proves that earlier hits
  // are gone.
  for (const auto& c : cases) {
    song.FindDataGrd(c.field, c.text, c.mode, grid);
    QStringList ids;
    // CellText counts columns from 1 and RowCells from 0: here column 1 is the id that RowCells
    // puts at index 0.
    for (int r = 0; r < grid.ListCount(); ++r) ids << grid.CellText(r, 1);
    EXPECT_EQ(ids, c.ids) << c.text;
  }
  // An empty log shows that no case, the apostrophe and wildcard ones included, made a query fail.
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
  // The table still holds its four rows after the last case, whose text looks like SQL.
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 4);
}

TEST_F(SongListTest, FindBySizeTextMatchesTheNumberAsText) {
  // Among these sizes, "15", "6" and "4.5" do not start with the character 5, while the other four
  // do.
  const char* sizes[] = {"5", "5.5", "50", "59", "6", "15", "4.5"};
  int run = 1;
  for (const char* size : sizes) {
    // Runs 1 to 7 padded to four digits give ids 10001 to 10007 and file names 0001.dat to
    // 0007.dat.
    const QString n = QString::number(run++).rightJustified(4, '0');
    InsertSong("1" + n, "0001", QStringLiteral("song ") + size, "x", size, n + ".dat");
  }
  song.FindDataGrd(SongField::Size, "5", MatchMode::StartsWith, grid);
  QStringList names;
  for (int r = 0; r < grid.ListCount(); ++r) names << grid.CellText(r, 2);
  // 5.5, 50 and 59 are found but 15 and 4.5 are not, so the size is compared as text and not as a
  // number range.
  EXPECT_EQ(names, (QStringList{"song 5", "song 5.5", "song 50", "song 59"}));
  // Apostrophes and Thai marks are matched as typed.
  InsertSong("20001", "0001", QStringLiteral("น้ำตา ' ฟ้า"), "x", "1", "t.dat");
  // The search text spans an apostrophe, a space and Thai vowel and tone marks, and exactly one
  // song matches.
  song.FindDataGrd(SongField::Name, QStringLiteral("า ' ฟ"), MatchMode::Contains, grid);
  ASSERT_EQ(grid.ListCount(), 1);
  EXPECT_EQ(grid.CellText(0, 1), "20001");
}

TEST_F(SongListTest, FindRowsAndSummary) {
  // The name has trailing spaces and the file name a semicolon; the row expected below shows
  // "Love" trimmed and the path whole.
  InsertSong("10001", "0001", "Love  ", "Ann", "12.5", "a;b.dat");
  InsertSong("10002", "0001", "Lost", "Bee", "13.5", "b.dat");
  InsertSong("20001", "0002", "Loud", QVariant(), QVariant(), "c.dat");  // a NULL size counts as 0
  const QString summary = song.FindDataGrd(SongField::Name, "Lo", MatchMode::StartsWith, grid);
  // Row sizes show 12.5 as 12 and 13.5 as 14, so a half rounds to the even number; the same rule
  // gives the 2s and the 62 in the hot-list tests.
  EXPECT_EQ(summary, QStringLiteral("3 ระเบียน       ขนาดไฟล์   26 Mb."));  // 12 + 14 + 0
  // This list's cells are: id, trimmed name, artist, album name, size with "Mb", full path and
  // album id.
  EXPECT_EQ(grid.RowCells(0),
            (QStringList{"10001", "Love", "Ann", QStringLiteral("รวม;ฮิต"), "12Mb", albumFolder + "/a;b.dat", "0001"}));
  // Row 2 is song 20001, whose NULL artist shows as "-".
  EXPECT_EQ(grid.RowCells(2)[2], "-");
  // With no hits the summary is an empty string, not a zero-count summary.
  EXPECT_EQ(song.FindDataGrd(SongField::Name, "zz", MatchMode::StartsWith, grid), "");
  EXPECT_EQ(grid.ListCount(), 0);
}

TEST_F(SongListTest, HotListOrderWordsAndNullSizes) {
  InsertSong("10001", "0001", "a", "x", "1", "a.dat", 3);
  InsertSong("10002", "0001", "b", "x", QVariant(), "b.dat", 9);
  InsertSong("10003", "0001", "c", "x", "2", "c.dat", 0);
  MakeFile(albumFolder + "/a.dat");
  // " DESC " lists only played songs, most played first: 10002 with 9 plays, then 10001 with 3.
  // The total is the NULL size as 0 plus 1 MB.
  EXPECT_EQ(song.FindDataHotVote(" DESC ", grid), QStringLiteral("2 ระเบียน       ขนาดไฟล์   1 Mb."));
  ASSERT_EQ(grid.ListCount(), 2);
  // Cells are: a blank first cell, id, name, artist, album name, play count, size and full path.
  EXPECT_EQ(grid.RowCells(0), (QStringList{"", "10002", "b", "x", QStringLiteral("รวม;ฮิต"), "9", "0",
                                           albumFolder + "/b.dat"}));
  // A blank order lists every song, least played first, so 10003 with no plays leads.
  song.FindDataHotVote("  ", grid);
  ASSERT_EQ(grid.ListCount(), 3);
  EXPECT_EQ(grid.CellText(0, 2), "10003");  // least played first
  song.FindDataHotVote("desc", grid);        // not the exact word: every song, most played first
  ASSERT_EQ(grid.ListCount(), 3);
  EXPECT_EQ(grid.CellText(0, 2), "10002");
  // Text that is not an order word gives an empty summary and runs nothing, as the row count after
  // it shows.
  EXPECT_EQ(song.FindDataHotVote("; DROP TABLE song", grid), "");
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 3);
}

TEST_F(SongListTest, PlayedListHoldsEverySongWhoseCountIsNotZero) {
  // Counts an older program or a database tool may have left.
  InsertSong("10001", "0001", "a", "x", "1", "a.dat", 3);
  // The played list keeps counts of 3, 3 and -2 and leaves out NULL, 0 and 0.0.
  InsertSong("10002", "0001", "b", "x", "1", "b.dat", -2);
  InsertSong("10003", "0001", "c", "x", "1", "c.dat", QVariant());
  InsertSong("10004", "0001", "d", "x", "1", "d.dat", 0);
  InsertSong("10005", "0001", "e", "x", "1", "e.dat", 3);
  InsertSong("10006", "0001", "f", "x", "1", "f.dat", 0.0);
  song.FindDataHotVote(" DESC ", grid);
  QStringList ids;
  for (int r = 0; r < grid.ListCount(); ++r) ids << grid.RowCells(r)[1];
  // The two songs with 3 plays come out as 10001 before 10005, and the negative count comes last.
  EXPECT_EQ(ids, (QStringList{"10001", "10005", "10002"}));
  // A play counted after the list was first made shows at the next one.
  Exec("UPDATE song SET vote = 5 WHERE id = '10004'");
  // 10004 now leads with 5 plays, so the list is read again on each call and not kept from the
  // first one.
  song.FindDataHotVote(" DESC ", grid);
  ASSERT_EQ(grid.ListCount(), 4);
  EXPECT_EQ(grid.RowCells(0)[1], "10004");
}

TEST_F(SongListTest, EachAlbumRowShowsItsOwnNameAndFolderEvenWhenTwoShareAnId) {
  // An older program left two album rows with one id (in another letter case)
  // and another album naming a folder that is a file: every song is listed
  // once per album row it joins, each row with that album's name and folder.
  InsertAlbum("0002B", "Twin one", albumFolder);
  // Twin two's folder is the song directory, which Folder("song") below makes and fills with a
  // plain file.
  InsertAlbum("0002b", "Twin two", home->file("song"));
  MakeFile(Folder("song") + "/not-a-folder");
  // Album 0003's folder is that plain file, so its song's path cell is the bare "b.dat".
  InsertAlbum("0003", "Filed", Folder("song") + "/not-a-folder");
  InsertSong("20001", "0002b", "a", "x", "1.5", "a.dat", 7);
  InsertSong("30001", "0003", "b", "x", "2.5", "b.dat", 5);
  InsertSong("10001", "0001", "c", "x", "61.5", "c.dat", 5);
  // Sizes 1.5 and 2.5 both show as 2 and 61.5 as 62, and song 20001 counts once for each twin row,
  // so four rows make up 68 MB.
  EXPECT_EQ(song.FindDataHotVote(" DESC ", grid), QStringLiteral("4 ระเบียน       ขนาดไฟล์   68 Mb."));  // 2 + 2 + 2 + 62
  QStringList rows;
  for (int r = 0; r < grid.ListCount(); ++r) rows << grid.RowCells(r).join(QLatin1Char('|'));
  rows.sort();  // the twins' order is the database's
  EXPECT_EQ(rows, (QStringList{"|10001|c|x|" + QStringLiteral("รวม;ฮิต") + "|5|62|" + albumFolder + "/c.dat",
                               "|20001|a|x|Twin one|7|2|" + albumFolder + "/a.dat",
                               "|20001|a|x|Twin two|7|2|" + home->file("song") + "/a.dat",
                               "|30001|b|x|Filed|5|2|b.dat"}));
  // Album rows far from the usual numbering are told apart just the same.
  Exec("UPDATE album SET rowid = 5000000 WHERE nameAlbum = 'Twin one'");
  // The set must match the earlier one exactly, with one album row at a very large rowid and one
  // at a negative rowid.
  Exec("UPDATE album SET rowid = -3 WHERE nameAlbum = 'Filed'");
  song.FindDataHotVote(" DESC ", grid);
  QStringList again;
  for (int r = 0; r < grid.ListCount(); ++r) again << grid.RowCells(r).join(QLatin1Char('|'));
  again.sort();
  EXPECT_EQ(again, rows);
}

TEST_F(SongListTest, MissingFilesWithTestedPaths) {
  // With no songs at all the summary is empty; with songs and none missing it is a zero-count
  // summary, as the next check shows.
  EXPECT_EQ(song.FindDataBadFile(grid), "");  // empty library
  InsertSong("10001", "0001", "here", "x", "1", "a.dat");
  MakeFile(albumFolder + "/a.dat");
  EXPECT_EQ(song.FindDataBadFile(grid), QStringLiteral("0 ระเบียน       ขนาดไฟล์   0 Mb."));
  EXPECT_EQ(grid.ListCount(), 0);
  InsertSong("10002", "0001", "lost", "x", "2.5", "b.dat", 4);
  InsertSong("20001", "0002", "gone", "y", "1500", "c.dat");
  // 2.5 shows as 2 and the sum 1502 MB is 1.4668 GB, printed as 1.47.
  EXPECT_EQ(song.FindDataBadFile(grid), QStringLiteral("2 ระเบียน       ขนาดไฟล์   1.47 Gb."));  // 2 + 1500
  ASSERT_EQ(grid.ListCount(), 2);
  // Cells are laid out as in the hot list: a blank first cell, id, name, artist, album name, play
  // count, size and full path.
  EXPECT_EQ(grid.RowCells(0),
            (QStringList{"", "10002", "lost", "x", QStringLiteral("รวม;ฮิต"), "4", "2", albumFolder + "/b.dat"}));
  EXPECT_EQ(grid.RowCells(1)[7], "c.dat");  // the album folder is missing: the bare file name
}

TEST_F(SongListTest, FileTestsIgnoreLetterCaseAndSurviveAnUnlistableFolder) {
  MakeFile(albumFolder + "/AVSEQ01.DAT");
  // The stored name differs from the file on disk only in letter case, and it still counts as
  // found (picture 4).
  InsertSong("10001", "0001", "a", "x", "1", "avseq01.dat");  // written on a system that ignores case
  InsertSong("10002", "0001", "b", "x", "1", "AVSEQ02.DAT");
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  EXPECT_EQ(grid.CellPicture(0, 1), 4);
  EXPECT_EQ(grid.CellPicture(1, 1), 5);
  // Only AVSEQ02.DAT is absent, so one row of 1 MB is listed, its id in column 2.
  EXPECT_EQ(song.FindDataBadFile(grid), QStringLiteral("1 ระเบียน       ขนาดไฟล์   1 Mb."));
  EXPECT_EQ(grid.CellText(0, 2), "10002");

  platform::FaultyFileSystem faulty;
  // Listing the album folder now fails, yet the pictures below stay the same and nothing is
  // logged.
  faulty.Fail("ListFiles", "song/0001", 76);
  platform::SetFileSystem(&faulty);
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  EXPECT_EQ(grid.CellPicture(0, 1), 4);
  EXPECT_EQ(grid.CellPicture(1, 1), 5);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(SongListTest, SongOfAnAlbumWithoutAFolderHasNoFile) {
  // An older program left the album's folder empty; a file of the same name
  // in the working folder is not the song's.
  InsertAlbum("0003", "No folder", QVariant());
  InsertSong("30001", "0003", "t", "x", "1", "a.dat");
  // The working folder is restored before the assertion on the result, since a failing ASSERT
  // returns from the test at once and would leave it changed.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Folder("work")));
  MakeFile(QDir::currentPath() + "/a.dat");
  const bool listed = song.GetDataGrd("0003", grid);
  QDir::setCurrent(previous);
  ASSERT_TRUE(listed);
  // The a.dat in the working folder is not taken as the song's file, so the row keeps the missing
  // picture.
  EXPECT_EQ(grid.CellPicture(0, 1), 5);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(SongListTest, HitListShowsTenPlayedSongsInEachProgramsForm) {
  for (int i = 1; i <= 12; ++i)
    InsertSong(QString::number(10000 + i), "0001", QStringLiteral("t%1").arg(i), "x", "1", "f.dat", i);
  // A song with no plays never enters the hit list.
  InsertSong("10099", "0001", "never", "x", "1", "n.dat", 0);
  Exec("UPDATE song SET TimeStart = '100', TimeStop = '900' WHERE id = '10012'");
  ASSERT_TRUE(song.GetDataHitMusic(grid));
  ASSERT_EQ(grid.ListCount(), 10);
  // At most ten rows, most played first; each row is a blank cell, name, file name and id.
  EXPECT_EQ(grid.RowCells(0), (QStringList{"", "t12", "f.dat", "10012"}));
  core::SetFlavour(core::Flavour::Player);
  ASSERT_TRUE(song.GetDataHitMusic(grid));
  // The Player flavour adds the start and stop times to each row.
  EXPECT_EQ(grid.RowCells(0), (QStringList{"", "t12", "f.dat", "10012", "100", "900"}));
  // Plays 12 down to 3 fill the ten rows, so the last is 10003.
  EXPECT_EQ(grid.RowCells(9)[3], "10003");
  Exec("UPDATE song SET vote = 0");
  // With no played songs the call returns false.
  EXPECT_FALSE(song.GetDataHitMusic(grid));
}

TEST_F(SongListTest, ListsOfAnOlderDatabaseWithoutMarksShowTheMarksUnset) {
  // The old format has no start and stop columns, so the song row is written with plain SQL and
  // the album is inserted into this database.
  UseDatabase(core::schema::Format::Old);
  InsertAlbum("0001", "A", albumFolder);
  Exec("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
       "VALUES ('10001', '0001', 't', 'x', '2', 'a.dat', 3)");
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  // The missing start and stop marks show as "0" in the album list, and as empty cells in the
  // Player hit list below.
  EXPECT_EQ(grid.RowCells(0), (QStringList{"1", "10001", "t", "x", "2MB", "a.dat", albumFolder + "/a.dat", "0", "0"}));
  // The index the lists use is made on this database too, without those columns.
  EXPECT_TRUE(core::schema::HasIndex(core::Conn(), "song_album_rows"));  // made without the marks
  core::SetFlavour(core::Flavour::Player);
  ASSERT_TRUE(song.GetDataHitMusic(grid));
  EXPECT_EQ(grid.RowCells(0), (QStringList{"", "t", "a.dat", "10001", "", ""}));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// A library put in place of the open one (as a backup is put back: another
// file renamed onto the same path) gets the indexes its lists walk too.
TEST_F(SongListTest, ALibraryPutInPlaceOfTheOpenOneGetsItsListIndexes) {
  InsertSong("10001", "0001", "t", "x", "2", "a.dat");
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  EXPECT_TRUE(core::schema::HasIndex(core::Conn(), "song_album_rows"));
  const QString file = core::Conn().FilePath();
  const QString other = home->file("other.mdb");
  // The replacement file has the current format but lacks the index; its connection ends with the
  // block, before the file is moved.
  ASSERT_TRUE(core::schema::CreateDatabase(other, core::schema::Format::Current));
  {
    platform::db::Connection db;
    db.OpenFile(other);
    db.Execute("DROP INDEX song_album_rows");
  }
  // The shared connection is closed before the open file is removed and the other renamed onto the
  // same path.
  core::Conn().Close();
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(other, file));
  core::Conn().OpenFile(file);
  ASSERT_FALSE(core::schema::HasIndex(core::Conn(), "song_album_rows"));
  // The replaced file holds no album or song, so both are inserted again before listing.
  InsertAlbum("0001", "A", albumFolder);
  InsertSong("10001", "0001", "t", "x", "2", "a.dat");
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  // The index is checked again for the new file, not taken as present because the earlier file had
  // it.
  EXPECT_TRUE(core::schema::HasIndex(core::Conn(), "song_album_rows"));
}

TEST_F(SongListTest, TypeAheadListStopsAt200AndEndsWithABlankRow) {
  // All 250 inserts run in one transaction.
  core::Conn().Begin();
  for (int i = 0; i < 250; ++i)
    InsertSong(QString::number(100000 + i), "0001", QStringLiteral("Song %1").arg(i, 3, 10, QLatin1Char('0')), "x",
               "1", "f.dat");
  core::Conn().Commit();
  // The match ignores letter case, so "song 1" finds Song 100 to Song 199: 100 rows plus a blank
  // last row.
  EXPECT_TRUE(song.FindDataToCbo("song 1", SongField::Name, false, grid));
  ASSERT_EQ(grid.ListCount(), 101);
  // Type-ahead rows are: id, name, artist and file name.
  EXPECT_EQ(grid.RowCells(0), (QStringList{"100100", "Song 100", "x", "f.dat"}));
  EXPECT_EQ(grid.RowCells(100).join(""), "");
  // With the flag true, "ng", which no name starts with, matches all 250 names; the list is cut to
  // 200 rows plus the blank one.
  EXPECT_TRUE(song.FindDataToCbo("ng", SongField::Name, true, grid));
  EXPECT_EQ(grid.ListCount(), 201);
  // No hit returns false and leaves the grid with no rows, not even the blank one.
  EXPECT_FALSE(song.FindDataToCbo("zz", SongField::Name, true, grid));
  EXPECT_EQ(grid.ListCount(), 0);
}

TEST_F(SongListTest, TotalsOfAnEmptyAndAFilledLibrary) {
  EXPECT_EQ(song.GetDataCount(), "0");
  // The empty totals differ in form: the whole library shows ".00 Mb." with no leading zero, while
  // an album shows "0 Mb.".
  EXPECT_EQ(song.GetDataSizeAll(), ".00 Mb.");
  EXPECT_EQ(song.GetDataSizeAlbum("0001"), "0 Mb.");
  InsertSong("10001", "0001", "a", "x", "512", "a.dat");
  InsertSong("10002", "0001", "b", "x", "1024", "b.dat");
  InsertSong("10003", "0001", "c", "x", QVariant(), "c.dat");
  InsertSong("20001", "0002", "d", "x", "123.456", "d.dat");
  EXPECT_EQ(song.GetDataCount(), "4");
  // 512 + 1024 + 0 + 123.456 = 1659.456 MB, and 1659.456 / 1024 = 1.62 GB.
  EXPECT_EQ(song.GetDataSizeAll(), "1.62 Gb.");  // 1659.456 MB
  EXPECT_EQ(song.GetDataSizeAlbum("0002"), "123.40 Mb.");  // the first five characters of 123.456
  // 512 + 1024 + 0 = 1536 MB is 1.50 GB.
  EXPECT_EQ(song.GetDataSizeAlbum("0001"), "1.50 Gb.");
}

// The totals are kept between looks: each must still be right after our own
// writes (an import's save, a delete, a size change) and after another
// connection's write, and after the file is opened again.
TEST_F(SongListTest, TotalsStayRightAfterEveryKindOfChange) {
  InsertSong("10001", "0001", "a", "x", "512", "a.dat");
  EXPECT_EQ(song.GetDataCount(), "1");
  EXPECT_EQ(song.GetDataSizeAll(), "512.00 Mb.");
  // A second call with no write between gives the same total.
  EXPECT_EQ(song.GetDataCount(), "1");  // asked again, nothing changed

  // saveDataAll adds 10002, so the count and the size must both grow.
  ASSERT_TRUE(song.saveDataAll("10002", "0001", "b", "x", "512", "-", "b.dat"));  // as an import saves
  EXPECT_EQ(song.GetDataCount(), "2");
  EXPECT_EQ(song.GetDataSizeAll(), "1.00 Gb.");

  ASSERT_TRUE(song.DelData("10001"));
  EXPECT_EQ(song.GetDataCount(), "1");
  EXPECT_EQ(song.GetDataSizeAll(), "512.00 Mb.");

  // A write made outside clsSong must still show in the next total.
  Exec("UPDATE song SET sizeFile = '100' WHERE id = '10002'");
  EXPECT_EQ(song.GetDataSizeAll(), "100.00 Mb.");

  {
    // Another program's writes, through a connection of its own.
    platform::db::Connection other;
    other.OpenFile(core::Conn().FilePath());
    other.Execute("UPDATE song SET sizeFile = '2048' WHERE id = '10002'");
    // A write by a second connection to the same file must show in the shared connection's totals.
    EXPECT_EQ(song.GetDataSizeAll(), "2.00 Gb.");
    other.Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                  "VALUES ('10003', '0001', 'c', 'x', '1024', 'c.dat', 0)");
    EXPECT_EQ(song.GetDataCount(), "2");
    EXPECT_EQ(song.GetDataSizeAll(), "3.00 Gb.");
    other.Execute("DELETE FROM song");
  }
  // The other connection's delete of every song shows here as zero totals.
  EXPECT_EQ(song.GetDataCount(), "0");
  EXPECT_EQ(song.GetDataSizeAll(), ".00 Mb.");

  // Another file opened on the shared connection, and the first one again after it changed.
  const QString file = core::Conn().FilePath();
  InsertSong("10004", "0001", "d", "x", "1", "d.dat");
  EXPECT_EQ(song.GetDataCount(), "1");
  core::Conn().Close();
  {
    platform::db::Connection other;
    other.OpenFile(file);
    other.Execute("DELETE FROM song");
  }
  // The file was emptied while the shared connection was closed; after it is opened again the
  // count reads 0, not the 1 seen before.
  core::Conn().OpenFile(file);
  EXPECT_EQ(song.GetDataCount(), "0");
}

TEST(SizeTexts, Boundaries) {
  EXPECT_EQ(library::SizeText(512), "512.00 Mb.");
  // Sizes below 1 MB print with no leading zero.
  EXPECT_EQ(library::SizeText(0.5), ".50 Mb.");
  EXPECT_EQ(library::SizeText(1023.5), "1023.50 Mb.");
  // From 1024 MB up, sizes show in GB with two decimals, so 1536 MB shows as 1.50.
  EXPECT_EQ(library::SizeText(1024), "1.00 Gb.");
  EXPECT_EQ(library::SizeText(1536), "1.50 Gb.");
  // The summary shows whole MB below 1024 and GB with two decimals from 1024 on.
  EXPECT_EQ(library::SummaryText(12, 345), QStringLiteral("12 ระเบียน       ขนาดไฟล์   345 Mb."));
  EXPECT_EQ(library::SummaryText(1, 1023), QStringLiteral("1 ระเบียน       ขนาดไฟล์   1023 Mb."));
  EXPECT_EQ(library::SummaryText(1, 1024), QStringLiteral("1 ระเบียน       ขนาดไฟล์   1.00 Gb."));
}

// 40000 rows is more than 32767, the largest signed 16-bit count.
TEST_F(SongListTest, ListsPassThe16BitRowLimit) {
  auto& db = core::Conn();
  db.Begin();
  for (int i = 0; i < 40000; ++i)
    db.Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
               "VALUES (?1, '0002', 'x', 'y', '1', 'f.dat', 1)",
               {QString::number(2000000 + i)});
  // All 40000 rows go in within one transaction.
  db.Commit();
  EXPECT_EQ(song.FindDataGrd(SongField::Name, "x", MatchMode::StartsWith, grid),
            QStringLiteral("40000 ระเบียน       ขนาดไฟล์   39.06 Gb."));
  EXPECT_EQ(grid.ListCount(), 40000);
  EXPECT_TRUE(song.GetDataGrd("0002", grid));
  EXPECT_EQ(grid.ListCount(), 40000);
  // Column 1 of the album list is the running row number, so the last row reads 40000 with no wrap
  // at 16 bits.
  EXPECT_EQ(grid.CellText(39999, 1), "40000");
  EXPECT_TRUE(Log().isEmpty());
}

}  // namespace
}  // namespace tunora::test
