/*
 * Tests for the song registration helpers. One test covers the size, mark and target-name
 * formatters used when songs are registered. The other tests drive ImportBatch, which writes song
 * rows through clsSong, collects the files it could not write in Failed() and counts written rows
 * in Written(). Each row's identifier comes from the album's run counter, and Commit ends the
 * current transaction. The checks read rows back with SongRow and Count, where an id such as 70004
 * pairs album 0007 with run 4.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "ImportFixture.h"
#include "core/Conn.h"
#include "library/Identifiers.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"
#include "manager/transfer/ImportSongs.h"
#include "platform/fso/Fso.h"

namespace {

using namespace manager::transfer;
using tunora::test::ImportTest;

TEST(ImportValues, SizesMarksAndTargetNames) {
  // 4718592 bytes are 4.5 MiB, which rounds half to even to "4".
  EXPECT_EQ(WholeMegabytes(4718592), QStringLiteral("4"));
  EXPECT_EQ(WholeMegabytes(5767168), QStringLiteral("6"));  // 5.50 to even
  EXPECT_EQ(WholeMegabytes(524288), QStringLiteral("0"));   // 0.50 to even
  // 12897485 / 1048576 is about 12.2999, which shows one decimal as "12.3". A whole value such as
  // 7340032 (7 MiB) shows no decimals.
  EXPECT_EQ(ShortMegabytes(12897485), QStringLiteral("12.3"));
  EXPECT_EQ(ShortMegabytes(524288), QStringLiteral("0.5"));
  EXPECT_EQ(ShortMegabytes(7340032), QStringLiteral("7"));
  // Leading digits are kept and the "ms" suffix is dropped.
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("1500ms")), QStringLiteral("1500"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("abc")), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QString()), QStringLiteral("0"));
  // An exponent, a negative number or any non-digit text all become "0". A value past the 32-bit
  // range, such as 3000000000, is kept whole.
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("1e99")), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("-5")), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("3000000000")), QStringLiteral("3000000000"));
  // Artist and title are trimmed and joined with "-", and the source extension is upper-cased, so
  // ".dat" becomes ".DAT".
  EXPECT_EQ(CopyTargetName(QStringLiteral(" นักร้อง "), QStringLiteral("รักเธอ"), QStringLiteral("/cd/AVSEQ01.dat")),
            QStringLiteral("นักร้อง-รักเธอ.DAT"));
  EXPECT_EQ(CopyTargetName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("/cd/x.rm")), QStringLiteral("a-b.RM"));
  EXPECT_EQ(CopyTargetName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("/cd/x.mpeg")),
            QStringLiteral("a-b.MPEG"));
  // A path separator or ".." never leaves the album folder.
  for (const auto& [artist, title] : {std::pair{"a/b", "c"}, std::pair{"..", ".."}, std::pair{"../..", "x"}}) {
    // Each unsafe pair must give a name with no "/" and no leading dot, so the copy cannot climb
    // out of the album folder.
    const QString name = CopyTargetName(QString::fromUtf8(artist), QString::fromUtf8(title), QStringLiteral("y.mp3"));
    EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
    EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
  }
}

TEST_F(ImportTest, RegisterBatchWritesRowsInPlaceAndNamesTheOnesItCannot) {
  OpenLibrary();
  const QString folder = home->file(QStringLiteral("cd/"));
  AddAlbum(QStringLiteral("0007"), home->file(QStringLiteral("cd")));
  PutSource(QStringLiteral("four.mp3"), 4718592);
  PutSource(QStringLiteral("six.mp3"), 5767168);
  PutSource(QStringLiteral(" half.mp3 "), 524288);
  library::clsSong songs;
  {
    // Opened with one argument; the explicit Commit calls below end each transaction.
    ImportBatch batch(songs);
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                  {QStringLiteral("สี่"), QStringLiteral("ศิลปิน"), QStringLiteral("four.mp3"),
                                   QStringLiteral("1500ms"), QStringLiteral("abc")}));
    // The file gone.mp3 was never put in the folder, so the call returns false and the name goes
    // into Failed().
    EXPECT_FALSE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                   {QStringLiteral("gone"), QStringLiteral("x"), QStringLiteral("gone.mp3"), {}, {}}));
    batch.Commit();
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                  {QStringLiteral("หก"), QStringLiteral("ศิลปิน"), QStringLiteral("six.mp3"),
                                   QStringLiteral("1e99"), {}}));
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                  {QStringLiteral("ครึ่ง"), QStringLiteral("ศิลปิน"), QStringLiteral(" half.mp3 "), {}, {}}));
    batch.Commit();
    // Three rows are written and one fails, across two commits.
    EXPECT_EQ(batch.Written(), 3);
    EXPECT_EQ(batch.Failed(), QStringList{QStringLiteral("gone.mp3")});
  }
  // The size "4" comes from 4.5 MiB rounded to even. Mark 1500 comes from "1500ms", and 0 from
  // "abc".
  EXPECT_EQ(SongRow(QStringLiteral("70001")), QStringLiteral("0007|สี่|ศิลปิน|4|-|four.mp3|1500|0|0"));
  // The vanished file took no run number.
  EXPECT_EQ(SongRow(QStringLiteral("70002")), QStringLiteral("0007|หก|ศิลปิน|6|-|six.mp3|0|0|0"));
  // 0.5 MiB rounds to 0, and the padded file name " half.mp3 " is stored untrimmed.
  EXPECT_EQ(SongRow(QStringLiteral("70003")), QStringLiteral("0007|ครึ่ง|ศิลปิน|0|-| half.mp3 |0|0|0"));
  // Three counted rows for album 0007 in runsong.
  EXPECT_EQ(Count(QStringLiteral("SELECT idRun FROM runsong WHERE [group] = '0007'")), 3);
}

// Numbers as GetRunSong hands them out, from a counter read once per
// transaction: a taken identifier is skipped, a row the database refuses
// (after its index entries were written) leaves nothing and keeps its
// number free, each album's counter lands with the rows, and a row written
// by the copier's way in the same batch sees the numbers taken before it.
TEST_F(ImportTest, RegisterBatchNumbersAsTheCountersSayAndStoresThemWithTheRows) {
  OpenLibrary();
  const QString folder = home->file(QStringLiteral("cd/"));
  AddAlbum(QStringLiteral("0007"), home->file(QStringLiteral("cd")));
  AddAlbum(QStringLiteral("0008"), home->file(QStringLiteral("cd")));
  auto& db = core::Conn();
  // The album's counter starts at 0002, and song 70003 already exists, so the next free run is 4.
  db.Execute(QStringLiteral("INSERT INTO runsong ([group], idRun) VALUES ('0007', '0002')"));
  db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo) "
                            "VALUES ('70003', '0007', 'เก่า', 'ศิลปิน', 'old.mp3')"));
  // The trigger aborts any insert of this title after the row goes in, which makes the database
  // refuse that row.
  db.Execute(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON song WHEN NEW.name = 'ปฏิเสธ' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  for (const char* name : {"a.mp3", "b.mp3", " c.mp3 ", "d.mp3", "e.mp3", "f.mp3"})
    PutSource(QString::fromUtf8(name), 1000);
  library::clsSong songs;
  const auto song = [](const char* title, const char* file) {
    return ImportSong{QString::fromUtf8(title), QStringLiteral("ศิลปิน"), QString::fromUtf8(file), {}, {}};
  };
  {
    // 60000 gives a long interval, so the first four rows share one transaction until the explicit
    // Commit.
    ImportBatch batch(songs, 60000);
    // The counter at 2 gives run 3, which is taken by 70003, so the song becomes 70004.
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder, song("เอ", "a.mp3")));
    // The refused row leaves no song, and run 5 stays free for the next 0007 song.
    EXPECT_FALSE(batch.SaveSongAll(QStringLiteral("0007"), folder, song("ปฏิเสธ", "b.mp3")));
    // The first song of album 0008 starts its own counter at run 1, giving 80001.
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0008"), folder, song("บี", "b.mp3")));
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder, song("ซี", " c.mp3 ")));
    batch.Commit();
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder, song("ดี", "d.mp3")));
    // The copier's path takes a run, stores the counter and writes the row itself, all inside the
    // batch. After ดี took 70006, it must get 70007.
    EXPECT_TRUE(batch.Write(QStringLiteral("frmFileCopy"), QStringLiteral("CopyFileSong"), QStringLiteral("e.mp3"), [&] {
      const QString run = songs.GetRunSong(QStringLiteral("0007"));
      songs.SaveRunsong(QStringLiteral("0007"), run);
      return songs.saveDataAll(library::ComposeSongId(QStringLiteral("0007"), run), QStringLiteral("0007"),
                               QStringLiteral("อี"), QStringLiteral("ศิลปิน"), QStringLiteral("0"), QStringLiteral("-"),
                               QStringLiteral("e.mp3"));
    }));
    // เอฟ must follow the copier's row with 70008, so the batch rereads the counter and does not
    // reuse a cached run.
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder, song("เอฟ", "f.mp3")));
    EXPECT_EQ(batch.Failed(), QStringList{QStringLiteral("b.mp3")});
  }
  EXPECT_EQ(SongRow(QStringLiteral("70004")), QStringLiteral("0007|เอ|ศิลปิน|0|-|a.mp3|0|0|0"));
  EXPECT_EQ(SongRow(QStringLiteral("80001")), QStringLiteral("0008|บี|ศิลปิน|0|-|b.mp3|0|0|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70005")), QStringLiteral("0007|ซี|ศิลปิน|0|-| c.mp3 |0|0|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70006")), QStringLiteral("0007|ดี|ศิลปิน|0|-|d.mp3|0|0|0"));
  // This row was written by saveDataAll without marks, so the two mark columns hold "-" and not 0.
  EXPECT_EQ(SongRow(QStringLiteral("70007")), QStringLiteral("0007|อี|ศิลปิน|0|-|e.mp3|-|-|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70008")), QStringLiteral("0007|เอฟ|ศิลปิน|0|-|f.mp3|0|0|0"));
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE name = 'ปฏิเสธ'")), 0);
  // One counter row per album, in the order the albums were first numbered.
  QStringList counters;
  for (auto rs = db.Query(QStringLiteral("SELECT [group], idRun FROM runsong WHERE [group] IN ('0007', '0008') ORDER BY rowid")); !rs.AtEnd(); rs.MoveNext())
    counters << rs.Value(0).toString() + QLatin1Char('=') + rs.Value(1).toString();
  // 0007 keeps its first counter row, now at 0008 after runs 4 to 8. 0008 was added later at 0001.
  EXPECT_EQ(counters, (QStringList{QStringLiteral("0007=0008"), QStringLiteral("0008=0001")}));
  // integrity_check must still report ok after the refused insert.
  EXPECT_EQ(db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

}  // namespace
