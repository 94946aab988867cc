// Every way the manager deletes a song (the main window's song list, the find
// dialog, the most-played and missing-file dialogs, the album delete) on a
// file that two song rows name: one folder registered as two albums, or as
// a second album through a link to the folder. The file stays while another
// row names it, and that row still finds it; a file no other row names goes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/Forms.h"
#include "library/SongOwnFile.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/library/frmHotMusic.h"
#include "manager/library/frmchkBadFile.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using platform::ui::Script;

enum class Path { MainWindow, Find, MostPlayed, MissingFile, Album };
// How the second album names the first album's folder; None: the song
// deleted shares its file with no other row.
enum class Second { SameFolder, LinkToFolder, None };

struct Case {
  const char* name;
  Path path;
  Second second;
};

class SharedFileDelete : public ManagerTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }

  // The fixture library plus album 0004, whose folder is album 0001's, and
  // its song 40001 naming 0001's a.mp3 (song 10001's file).
  manager::frmEditList* Start(Second second) {
    MakeLibrary();
    core::Conn().OpenFile(home->file("Karaoke.mdb"));
    library::clsAlbum album;
    album.id = "0004";
    album.nameAlbum = "ลูกทุ่งฮิต ชุดซ้ำ";
    album.typeSong = "ลูกทุ่ง";
    album.groupSong = "แกรมมี่";
    album.Memmo = "-";
    album.curDate = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
    album.pathFile = AlbumFolder("0001");
    if (second == Second::LinkToFolder) {
      album.pathFile = home->file("song/link0001");
      EXPECT_TRUE(QFile::link(AlbumFolder("0001"), album.pathFile));
    }
    EXPECT_TRUE(album.saveData(album.id));
    album.SaveRunAlbum(album.id);
    library::clsSong song;
    EXPECT_TRUE(song.saveDataAll("40001", "0004", "เพลงชุดซ้ำ", "ต่าย อรทัย", "5", "-", "a.mp3"));
    song.GetRunSong("0004");
    core::Conn().Close();
    return StartManager();
  }

  static int RowOf(const platform::widgets::ListGrid& grid, int column, const QString& text) {
    return Column(grid, column).indexOf(text);
  }

  // Ticks the song's row in a most-played or missing-file list and deletes
  // the ticked rows, answering Yes.
  template <typename Dialog>
  static void TickAndDelete(Dialog& d, const QString& songId) {
    const int row = RowOf(*d.grdMusic, 2, songId);
    ASSERT_GE(row, 0);
    d.grdMusic->SetCellCheck(row, 1);
    for (const char* a : {"Yes", "OK"}) Script::Answer(a);
    d.cmdDel->click();
  }

  // Deletes the song (or, for the album path, its album) the way a user
  // does, answering Yes to every question.
  void Delete(manager::frmEditList* w, Path path, const QString& songId, const QString& albumId, const QString& title,
              const QString& file) {
    switch (path) {
      case Path::MainWindow: {
        ASSERT_TRUE(w->openAlbum(albumId));
        const int row = RowOf(*w->grdList, 2, songId);
        ASSERT_GE(row, 0);
        w->grdList->SetSelectedRow(row);
        for (const char* a : {"Yes", "Yes", "OK"}) Script::Answer(a);
        w->DelData(*w->grdList);
        break;
      }
      case Path::Find: {
        w->PanelCommand("M13")->click();
        auto* d = manager::frmEditList_FindData::IfLoaded();
        ASSERT_NE(d, nullptr);
        d->txtFind->setText(title);
        const int row = RowOf(*d->grdMusic, 1, songId);
        ASSERT_GE(row, 0);
        d->grdMusic->SetSelectedRow(row);
        for (const char* a : {"Yes", "OK"}) Script::Answer(a);
        d->cmdDel->click();
        break;
      }
      case Path::MostPlayed: {
        core::Conn().Execute("UPDATE song SET vote = 7 WHERE id = ?1", {songId});
        w->PanelCommand("M3(1)")->click();
        auto* d = manager::frmHotMusic::IfLoaded();
        ASSERT_NE(d, nullptr);
        d->cmdStart->click();
        TickAndDelete(*d, songId);
        break;
      }
      case Path::MissingFile: {
        // The file is away while the check runs and back when the delete
        // comes (a disk mounted again).
        ASSERT_TRUE(QFile::rename(file, file + ".away"));
        w->PanelCommand("M3(2)")->click();
        auto* d = manager::frmchkBadFile::IfLoaded();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([d] { return !d->lblTitle->text().isEmpty(); }, 10000));
        ASSERT_TRUE(QFile::rename(file + ".away", file));
        TickAndDelete(*d, songId);
        break;
      }
      case Path::Album: {
        const int row = RowOf(*w->grdFind, 6, albumId);
        ASSERT_GE(row, 0);
        w->grdFind->SetSelectedRow(row);
        for (const char* a : {"Yes", "Yes", "OK"}) Script::Answer(a);
        w->PanelCommand("M2(3)")->click();
        break;
      }
    }
  }
};

TEST_P(SharedFileDelete, AFileStaysWhileAnotherRowNamesIt) {
  const Case c = GetParam();
  auto* w = Start(c.second);
  ASSERT_NE(w, nullptr);
  const bool shared = c.second != Second::None;
  // Shared: song 40001 (album 0004) goes, 10001 keeps naming a.mp3.
  // Not shared: song 30001 (album 0003) goes with its a.mp3, a file named
  // like 0001's in another folder.
  const QString songId = shared ? "40001" : "30001";
  const QString albumId = shared ? "0004" : "0003";
  const QString title = shared ? "เพลงชุดซ้ำ" : "เพื่อนกัน";
  const QString file = AlbumFolder(shared ? "0001" : "0003") + "/a.mp3";
  ASSERT_TRUE(QFile::exists(file));

  Delete(w, c.path, songId, albumId, title, file);
  if (HasFatalFailure()) return;

  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '" + songId + "'"), 0);
  // The run ends with its completion box, no fault box before it.
  const QString done = c.path == Path::Album ? "การลบเสร็จสมบูรณ์ " : "ลบรายการเสร็จสมบูรณ์";
  EXPECT_EQ(AskedPrompts().last(), done) << AskedPrompts().join(" | ").toStdString();
  EXPECT_EQ(QFile::exists(file), shared);
  // The song that shared the file still finds it; the other album's file of
  // the same name was never touched.
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '10001'"), 1);
  const QString stillNamed = library::SongOwnFile("10001");
  EXPECT_EQ(stillNamed, AlbumFolder("0001") + "/a.mp3");
  EXPECT_TRUE(QFile::exists(stillNamed));
  EXPECT_EQ(QFile(stillNamed).size(), 1024 * 1024);
  EXPECT_EQ(Log(), "");
}

const Case kCases[] = {
    {"MainWindowSameFolder", Path::MainWindow, Second::SameFolder},
    {"MainWindowLinkToFolder", Path::MainWindow, Second::LinkToFolder},
    {"MainWindowNotShared", Path::MainWindow, Second::None},
    {"FindSameFolder", Path::Find, Second::SameFolder},
    {"FindLinkToFolder", Path::Find, Second::LinkToFolder},
    {"FindNotShared", Path::Find, Second::None},
    {"MostPlayedSameFolder", Path::MostPlayed, Second::SameFolder},
    {"MostPlayedLinkToFolder", Path::MostPlayed, Second::LinkToFolder},
    {"MostPlayedNotShared", Path::MostPlayed, Second::None},
    {"MissingFileSameFolder", Path::MissingFile, Second::SameFolder},
    {"MissingFileLinkToFolder", Path::MissingFile, Second::LinkToFolder},
    {"MissingFileNotShared", Path::MissingFile, Second::None},
    {"AlbumSameFolder", Path::Album, Second::SameFolder},
    {"AlbumLinkToFolder", Path::Album, Second::LinkToFolder},
    {"AlbumNotShared", Path::Album, Second::None},
};

INSTANTIATE_TEST_SUITE_P(DeletePaths, SharedFileDelete, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two rows of one folder registered twice, both ticked in one run: the file
// goes with the last row that named it.
TEST_F(SharedFileDelete, TheFileGoesWithTheLastRowThatNamedIt) {
  auto* w = Start(Second::SameFolder);
  ASSERT_NE(w, nullptr);
  core::Conn().Execute("UPDATE song SET vote = 7 WHERE id IN ('10001', '40001')");
  w->PanelCommand("M3(1)")->click();
  auto* d = manager::frmHotMusic::IfLoaded();
  ASSERT_NE(d, nullptr);
  d->cmdStart->click();
  ASSERT_EQ(Column(*d->grdMusic, 2).size(), 2);
  d->Check2->click();  // ticks every row
  for (const char* a : {"Yes", "OK"}) Script::Answer(a);
  d->cmdDel->click();
  EXPECT_EQ(AskedPrompts().last(), "ลบรายการเสร็จสมบูรณ์");
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id IN ('10001', '40001')"), 0);
  EXPECT_FALSE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0003") + "/a.mp3"));
}

}  // namespace
}  // namespace tunora::test
