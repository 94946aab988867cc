// Album records and the album list.
#include <QDir>

#include "LibraryFixture.h"
#include "core/Flavour.h"
#include "library/clsAlbum.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using library::clsAlbum;

// Filled returns an album with every field set; its pathFile is a newly made folder song/<id>
// under the test home.
class AlbumTest : public LibraryTest {
 protected:
  clsAlbum Filled(const QString& id, const QString& name) {
    clsAlbum a;
    a.id = id;
    a.nameAlbum = name;
    a.curDate = QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    a.typeSong = QStringLiteral("ลูกทุ่ง");
    a.groupSong = QStringLiteral("Tunora Records");
    a.Memmo = QStringLiteral("memo");
    a.pathFile = Folder("song/" + id);
    return a;
  }
};

TEST_F(AlbumTest, SaveAddsThenUpdatesWithNormalisedTexts) {
  clsAlbum a = Filled("0001", QStringLiteral("  เพลงรัก  "));
  a.typeSong = QStringLiteral("   ");
  // saveData returns true when it adds a row and false when it updates one (see 197). It trims the
  // name, and a type that is only spaces is stored as "-".
  EXPECT_TRUE(a.saveData("0001"));  // added
  EXPECT_EQ(Scalar("SELECT nameAlbum FROM album WHERE id = '0001'").toString(), QStringLiteral("เพลงรัก"));
  EXPECT_EQ(Scalar("SELECT typeSong FROM album WHERE id = '0001'").toString(), "-");

  // Quotes, a semicolon, a percent sign and underscores must come back exactly as written.
  a.nameAlbum = QStringLiteral("It's \"live\"; 100% _mix_");
  a.groupSong = QString();
  a.curDate = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
  EXPECT_FALSE(a.saveData("0001"));  // updated, not added
  EXPECT_EQ(Scalar("SELECT count(*) FROM album").toInt(), 1);

  clsAlbum b;
  ASSERT_TRUE(b.GetData("0001"));
  EXPECT_EQ(b.nameAlbum, QStringLiteral("It's \"live\"; 100% _mix_"));
  EXPECT_EQ(b.groupSong, "-");
  // The date comes back to the second.
  EXPECT_EQ(b.curDate, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
  EXPECT_EQ(b.pathFile, a.pathFile);
}

TEST_F(AlbumTest, ANewAlbumTakesTheNextFreeIdAndMovesTheCounterInOneStep) {
  clsAlbum first = Filled("", QStringLiteral("แรก"));
  // The free id is the counter plus one, written as four digits. An empty counter gives 0001.
  EXPECT_EQ(first.GetFreeAlbumId(), "0001");  // empty counter
  EXPECT_EQ(first.saveNew(), clsAlbum::SaveOutcome::Added);
  EXPECT_EQ(first.id, "0001");
  // saveNew writes the new id back into the counter.
  EXPECT_EQ(Scalar("SELECT album FROM runalbum").toString(), "0001");

  Exec("UPDATE runalbum SET album = '0041'");
  clsAlbum next = Filled("", QStringLiteral("ถัดไป"));
  // 0041 plus one gives 0042.
  EXPECT_EQ(next.GetFreeAlbumId(), "0042");
  EXPECT_EQ(next.saveNew(), clsAlbum::SaveOutcome::Added);
  EXPECT_EQ(next.id, "0042");

  // A counter left behind: 0042 and 0043 exist while it still says 0041.
  clsAlbum taken = Filled("0043", QStringLiteral("มีอยู่แล้ว"));
  ASSERT_TRUE(taken.saveData("0043"));
  Exec("UPDATE runalbum SET album = '0041'");
  clsAlbum stale = Filled("", QStringLiteral("ใหม่"));
  // The counter says 0041, but 0042 and 0043 are in use, so the search skips to 0044.
  EXPECT_EQ(stale.GetFreeAlbumId(), "0044");
  EXPECT_EQ(stale.saveNew(), clsAlbum::SaveOutcome::Added);
  EXPECT_EQ(stale.id, "0044");
  EXPECT_EQ(Scalar("SELECT nameAlbum FROM album WHERE id = '0042'").toString(), QStringLiteral("ถัดไป"));
  EXPECT_EQ(Scalar("SELECT nameAlbum FROM album WHERE id = '0043'").toString(), QStringLiteral("มีอยู่แล้ว"));
  EXPECT_EQ(Scalar("SELECT album FROM runalbum").toString(), "0044");
  // The counter is rewritten in place; no second counter row appears.
  EXPECT_EQ(Scalar("SELECT count(*) FROM runalbum").toInt(), 1);
}

TEST_F(AlbumTest, AFailedNewAlbumLeavesNeitherRowNorCounter) {
  Exec("UPDATE runalbum SET album = '0007'");
  Exec("INSERT INTO runalbum (album) VALUES ('0007')");
  // The counter cannot be written: the album row must go with it.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON runalbum BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  clsAlbum a = Filled("", QStringLiteral("ไม่สำเร็จ"));
  EXPECT_EQ(a.saveNew(), clsAlbum::SaveOutcome::Failed);
  // A failed saveNew leaves the id empty, and no album row is left behind.
  EXPECT_EQ(a.id, "");
  EXPECT_EQ(Scalar("SELECT count(*) FROM album").toInt(), 0);
  EXPECT_TRUE(Log().contains("clsAlbum.saveNew")) << Log().toStdString();
}

TEST_F(AlbumTest, EmptyIdentifierStoresNothing) {
  clsAlbum a = Filled("", "x");
  // An empty id is refused and logged under clsAlbum.saveData.
  EXPECT_FALSE(a.saveData(""));
  EXPECT_EQ(Scalar("SELECT count(*) FROM album").toInt(), 0);
  EXPECT_TRUE(Log().contains("clsAlbum.saveData=")) << Log().toStdString();
}

TEST_F(AlbumTest, SaveReportsAddedUpdatedAndFailed) {
  clsAlbum a = Filled("0001", "a");
  // save reports the outcome that saveData's bool cannot: a bool false means both an update and a
  // failure.
  EXPECT_EQ(a.save("0001"), clsAlbum::SaveOutcome::Added);
  a.nameAlbum = "b";
  EXPECT_EQ(a.save("0001"), clsAlbum::SaveOutcome::Updated);

  // A write the database refuses is a failure, not an update.
  Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON album BEGIN SELECT RAISE(ABORT, 'refused'); END");
  a.nameAlbum = "c";
  // A refused update is Failed, and the stored name stays "b".
  EXPECT_EQ(a.save("0001"), clsAlbum::SaveOutcome::Failed);
  EXPECT_FALSE(a.saveData("0001"));
  EXPECT_EQ(Scalar("SELECT nameAlbum FROM album WHERE id = '0001'").toString(), "b");
  EXPECT_TRUE(Log().contains("clsAlbum.saveData=")) << Log().toStdString();

  Exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON album BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // A refused insert is also Failed, and the row count stays at one.
  EXPECT_EQ(Filled("0002", "d").save("0002"), clsAlbum::SaveOutcome::Failed);
  EXPECT_EQ(Scalar("SELECT count(*) FROM album").toInt(), 1);
  EXPECT_EQ(Filled("", "e").save(""), clsAlbum::SaveOutcome::Failed);  // no identifier
}

TEST_F(AlbumTest, LoadsNullsOfAnOlderDatabaseAsDashAndToday) {
  // The row has only an id, so every other column is NULL.
  Exec("INSERT INTO album (id) VALUES ('0007')");
  clsAlbum a;
  ASSERT_TRUE(a.GetData("0007"));
  EXPECT_EQ(a.nameAlbum, "-");
  EXPECT_EQ(a.pathFile, "-");
  // A NULL date loads as the current day.
  EXPECT_EQ(a.curDate.date(), QDate::currentDate());
  EXPECT_FALSE(a.GetData("0008"));
  // The failed load of 0008 leaves the fields of 0007 in place.
  EXPECT_EQ(a.id, "0007");  // not found leaves the fields as they were
}

TEST_F(AlbumTest, GetDataNameTakesTheFirstOfTwoAndAcceptsApostrophes) {
  Filled("0001", "O'Neil").saveData("0001");
  Filled("0002", "O'Neil").saveData("0002");
  clsAlbum a;
  ASSERT_TRUE(a.GetDataName("O'Neil"));
  // With two albums of the same name, the lower id 0001 is returned.
  EXPECT_EQ(a.id, "0001");
  // The quote-laden text is compared as a value, so it matches no album.
  EXPECT_FALSE(a.GetDataName("x' OR '1'='1"));
}

TEST_F(AlbumTest, DeleteRemovesOnlyTheAlbumRow) {
  Filled("0001", "a").saveData("0001");
  InsertSong("10001", "0001", "t", "a", "1", "f.dat");
  clsAlbum a;
  EXPECT_TRUE(a.DelData("0001"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM album").toInt(), 0);
  // The song that points at album 0001 stays.
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 1);
  // chkID is true for an id that no row has, as 0001 is after the delete.
  EXPECT_TRUE(a.chkID("0001"));
}

TEST_F(AlbumTest, FindGetDataListsByModeWithPicturesAndBoundText) {
  Filled("0002", QStringLiteral("ดาว")).saveData("0002");
  Filled("0001", QStringLiteral("ดวงใจ")).saveData("0001");
  clsAlbum c = Filled("0003", QStringLiteral("ฟ้า;ใส"));
  c.pathFile = home->file("gone");  // a folder that is not there
  c.saveData("0003");
  // InsertAlbum with QVariant() stores NULL name and folder.
  InsertAlbum("0004", QVariant(), QVariant());  // NULLs of an older program
  InsertAlbum("0005", "It's", "/nowhere");

  platform::widgets::ListGrid grid;
  clsAlbum album;
  // In mode 1, "ด" matches both names that start with it. Rows come in id order.
  album.FindGetData(QStringLiteral("ด"), grid, 1);
  ASSERT_EQ(grid.ListCount(), 2);
  // Row cells are a running number, the name, the folder, two empty cells and the id.
  EXPECT_EQ(grid.RowCells(0),
            (QStringList{"1", QStringLiteral("ดวงใจ"), home->file("song/0001"), "", "", "0001"}));
  EXPECT_EQ(grid.RowCells(1)[5], "0002");
  // Picture 1 marks a folder that exists. Picture 2 marks a folder that is missing (0003) or NULL
  // (0004).
  EXPECT_EQ(grid.CellPicture(0, 1), 1);

  album.FindGetData("", grid, 0);  // every album, in identifier order
  ASSERT_EQ(grid.ListCount(), 5);
  EXPECT_EQ(grid.RowCells(2), (QStringList{"3", QStringLiteral("ฟ้า;ใส"), home->file("gone"), "", "", "0003"}));
  EXPECT_EQ(grid.CellPicture(2, 1), 2);
  EXPECT_EQ(grid.RowCells(3), (QStringList{"4", "-", "", "", "", "0004"}));  // NULLs do not stop the fill
  EXPECT_EQ(grid.CellPicture(3, 1), 2);
  EXPECT_EQ(grid.RowCells(4)[5], "0005");

  // A search text that ends in an apostrophe runs without error and finds 0005.
  album.FindGetData("It'", grid, 1);
  ASSERT_EQ(grid.ListCount(), 1);
  // Only the three albums saved through Filled have that genre.
  album.FindGetData("%", grid, 2);  // the user's % is a wildcard (genre "ลูกทุ่ง" of three albums)
  EXPECT_EQ(grid.ListCount(), 3);
  album.FindGetData("", grid, 3);
  // Mode 3 lists nothing.
  EXPECT_EQ(grid.ListCount(), 0);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(AlbumTest, DriveChangeReplacesTheFirstCharacterOfEveryFolder) {
  InsertAlbum("0001", "a", "D:\\Karaoke\\0001");
  InsertAlbum("0002", "b", QVariant());
  // Only the first character of the path changes: "D:\\Karaoke\\0001" becomes "E:\\Karaoke\\0001".
  EXPECT_TRUE(clsAlbum().saveDataDriveChang("E"));
  EXPECT_EQ(Scalar("SELECT pathFile FROM album WHERE id = '0001'").toString(), "E:\\Karaoke\\0001");
  // A NULL folder stays NULL.
  EXPECT_TRUE(Scalar("SELECT pathFile FROM album WHERE id = '0002'").isNull());
}

// One album the database refuses to move: no album moves.
TEST_F(AlbumTest, DriveChangeMovesEveryAlbumOrNone) {
  InsertAlbum("0001", "a", "D:\\Karaoke\\0001");
  InsertAlbum("0002", "b", "D:\\Karaoke\\0002");
  Exec("CREATE TRIGGER keep0002 BEFORE UPDATE ON album WHEN old.id = '0002' BEGIN SELECT RAISE(ABORT, 'kept'); END");
  // 0001 also keeps its old drive, so all the changes are committed together or not at all.
  EXPECT_FALSE(clsAlbum().saveDataDriveChang("E"));
  EXPECT_EQ(Scalar("SELECT pathFile FROM album WHERE id = '0001'").toString(), "D:\\Karaoke\\0001");
  EXPECT_EQ(Scalar("SELECT pathFile FROM album WHERE id = '0002'").toString(), "D:\\Karaoke\\0002");
}

TEST_F(AlbumTest, PlayerRowLeavesTheFolderCellEmpty) {
  core::SetFlavour(core::Flavour::Player);
  // In the Player flavour, AlbumListRow leaves the folder cell empty even though a folder is
  // given.
  EXPECT_EQ(clsAlbum::AlbumListRow(1, "a", "/x", "0001"), (QStringList{"1", "a", "", "", "", "0001"}));
}

TEST_F(AlbumTest, MissingTableIsLoggedNotThrown) {
  Exec("DROP TABLE runalbum");
  EXPECT_EQ(clsAlbum().GetRunAlbum(), "");
  // A missing table gives an empty counter and a log line with the error number, not an exception.
  EXPECT_TRUE(Log().contains("clsAlbum.GetRunAlbum=-2147467259")) << Log().toStdString();
}

}  // namespace
}  // namespace tunora::test
