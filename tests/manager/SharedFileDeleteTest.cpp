// Every way the manager deletes a song (the main window's song list, the find
// dialog, the most-played and missing-file dialogs, the album delete) on a
// file that two song rows lead to: one folder registered as two albums (one
// of them large), or as a second album through a link to the folder; the
// file's name in other letters (ASCII and accented); a symbolic link under
// another name. The file stays while another row leads to it, that row still
// finds it, and where the user was asked about the file the closing box says
// it was kept; a file no other row leads to goes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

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
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using platform::ui::Script;

enum class Path { MainWindow, Find, MostPlayed, MissingFile, Album };
// How a second album (0004) leads to a file of album 0001; None: the song
// deleted shares its file with no other row.
enum class Second {
  SameFolder,         // 0001's folder registered again, its song naming a.mp3
  LinkToFolder,       // the same through a link to 0001's folder
  SameFolder150,      // 0001's folder again with 150 songs, every file also named by a song of 0001
  OtherLettersAscii,  // 0001's folder again, its song naming a.mp3 as "A.MP3"
  OtherLetters,       // the same for "café.mp3" named "CAFÉ.MP3"
  SymbolicLink,       // its own folder, its song naming a link under another name (through a second link) to a.mp3
  None,
};

struct Case {
  std::string name;
  Path path;
  Second second;
};

// The song (or album) a case deletes, and the song that still leads to the
// file afterwards when the file is shared.
struct Roles {
  QString songId, albumId, title;
  QString file;    // the deleted song's file
  QString keeper;  // the song that shares it ("" when none does)
};

const QString kSongKeptFile = "ลบรายการเสร็จสมบูรณ์ แต่ยังเก็บไฟล์ไว้ เพราะมีเพลงอื่นใช้ไฟล์นี้อยู่";
QString AlbumKeptFiles(int kept) {
  return "การลบเสร็จสมบูรณ์ แต่ยังเก็บไฟล์ไว้ " + QString::number(kept) + " ไฟล์ เพราะมีเพลงอื่นใช้ไฟล์นั้นอยู่";
}

class SharedFileDelete : public ManagerTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }

  static void AddAlbum(const QString& id, const QString& folder) {
    library::clsAlbum album;
    album.id = id;
    album.nameAlbum = "ลูกทุ่งฮิต ชุดซ้ำ";
    album.typeSong = "ลูกทุ่ง";
    album.groupSong = "แกรมมี่";
    album.Memmo = "-";
    album.curDate = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
    album.pathFile = folder;
    EXPECT_TRUE(album.saveData(album.id));
    album.SaveRunAlbum(album.id);
  }

  static void AddSong(const QString& id, const QString& albumId, const QString& title, const QString& file) {
    library::clsSong song;
    EXPECT_TRUE(song.saveDataAll(id, albumId, title, "ต่าย อรทัย", "5", "-", file));
    song.GetRunSong(albumId);
  }

  // The fixture library plus album 0004 as the case lays it out.
  Roles Lay(Second second) {
    const QString folder1 = AlbumFolder("0001");
    Roles shared{"40001", "0004", "เพลงชุดซ้ำ", folder1 + "/a.mp3", "10001"};
    // The song of 0001 deleted, 0004's still naming the file.
    const Roles firstGoes{"10001", "0001", "ยังรักกันอยู่ไหม", folder1 + "/a.mp3", "40001"};
    switch (second) {
      case Second::SameFolder:
        AddAlbum("0004", folder1);
        AddSong("40001", "0004", "เพลงชุดซ้ำ", "a.mp3");
        return shared;
      case Second::LinkToFolder:
        AddAlbum("0004", home->file("song/link0001"));
        EXPECT_TRUE(QFile::link(folder1, home->file("song/link0001")));
        AddSong("40001", "0004", "เพลงชุดซ้ำ", "a.mp3");
        return shared;
      case Second::SameFolder150:
        AddAlbum("0004", folder1);
        for (int n = 1; n <= 150; ++n) {
          const QString file = QString("n%1.mp3").arg(n, 3, 10, QChar('0'));
          MakeFile(folder1 + "/" + file);
          AddSong(QString::number(40000 + n), "0004", "เพลงชุดซ้ำ " + QString::number(n), file);
          AddSong(QString::number(10100 + n), "0001", "เพลงเดิม " + QString::number(n), file);
        }
        return {"40150", "0004", "เพลงชุดซ้ำ 150", folder1 + "/n150.mp3", "10250"};
      case Second::OtherLettersAscii:
        AddAlbum("0004", folder1);
        AddSong("40001", "0004", "เพลงชุดซ้ำ", "A.MP3");
        return firstGoes;
      case Second::OtherLetters: {
        EXPECT_TRUE(QFile::rename(folder1 + "/a.mp3", folder1 + "/café.mp3"));
        core::Conn().Execute("UPDATE song SET pathFileTo = ?1 WHERE id = '10001'", {"café.mp3"});
        AddAlbum("0004", folder1);
        AddSong("40001", "0004", "เพลงชุดซ้ำ", "CAFÉ.MP3");
        Roles roles = firstGoes;
        roles.file = folder1 + "/café.mp3";
        return roles;
      }
      case Second::SymbolicLink: {
        const QString folder4 = AlbumFolder("0004");
        QDir().mkpath(folder4);
        EXPECT_TRUE(QFile::link("../0001/a.mp3", folder4 + "/ทาง.mp3"));
        EXPECT_TRUE(QFile::link("ทาง.mp3", folder4 + "/ลิงก์.mp3"));
        AddAlbum("0004", folder4);
        AddSong("40001", "0004", "เพลงชุดซ้ำ", "ลิงก์.mp3");
        return firstGoes;
      }
      case Second::None:
        break;
    }
    // Song 30001 goes with its a.mp3, a file named like 0001's in another folder.
    return {"30001", "0003", "เพื่อนกัน", AlbumFolder("0003") + "/a.mp3", ""};
  }

  manager::frmEditList* Start(Second second, Roles* roles) {
    MakeLibrary();
    core::Conn().OpenFile(home->file("Karaoke.mdb"));
    *roles = Lay(second);
    core::Conn().Close();
    return StartManager();
  }

  static QString MakeFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("song " + path.toUtf8());
    return path;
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
  void Delete(manager::frmEditList* w, Path path, const Roles& r) {
    switch (path) {
      case Path::MainWindow: {
        ASSERT_TRUE(w->openAlbum(r.albumId));
        const int row = RowOf(*w->grdList, 2, r.songId);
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
        d->txtFind->setText(r.title);
        const int row = RowOf(*d->grdMusic, 1, r.songId);
        ASSERT_GE(row, 0);
        d->grdMusic->SetSelectedRow(row);
        for (const char* a : {"Yes", "OK"}) Script::Answer(a);
        d->cmdDel->click();
        break;
      }
      case Path::MostPlayed: {
        core::Conn().Execute("UPDATE song SET vote = 7 WHERE id = ?1", {r.songId});
        w->PanelCommand("M3(1)")->click();
        auto* d = manager::frmHotMusic::IfLoaded();
        ASSERT_NE(d, nullptr);
        d->cmdStart->click();
        TickAndDelete(*d, r.songId);
        break;
      }
      case Path::MissingFile: {
        // The file is away while the check runs and back when the delete
        // comes (a disk mounted again).
        ASSERT_TRUE(QFile::rename(r.file, r.file + ".away"));
        w->PanelCommand("M3(2)")->click();
        auto* d = manager::frmchkBadFile::IfLoaded();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([d] { return !d->lblTitle->text().isEmpty(); }, 10000));
        ASSERT_TRUE(QFile::rename(r.file + ".away", r.file));
        TickAndDelete(*d, r.songId);
        break;
      }
      case Path::Album: {
        const int row = RowOf(*w->grdFind, 6, r.albumId);
        ASSERT_GE(row, 0);
        w->grdFind->SetSelectedRow(row);
        for (const char* a : {"Yes", "Yes", "OK"}) Script::Answer(a);
        w->PanelCommand("M2(3)")->click();
        break;
      }
    }
  }

  // The closing box: every path that deletes the song's file tells a file
  // kept for another row.
  static QString Completion(Path path, const Roles& r, Second second) {
    const bool shared = !r.keeper.isEmpty();
    if (path == Path::Album) {
      if (!shared) return "การลบเสร็จสมบูรณ์ ";
      return AlbumKeptFiles(second == Second::SameFolder150 ? 150 : 1);
    }
    return shared ? kSongKeptFile : "ลบรายการเสร็จสมบูรณ์";
  }
};

TEST_P(SharedFileDelete, AFileStaysWhileAnotherRowLeadsToIt) {
  const Case c = GetParam();
  Roles r;
  auto* w = Start(c.second, &r);
  ASSERT_NE(w, nullptr);
  const bool shared = !r.keeper.isEmpty();
  ASSERT_TRUE(QFile::exists(r.file));
  const QByteArray bytes = [&] {
    QFile f(r.file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();

  Delete(w, c.path, r);
  if (HasFatalFailure()) return;

  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '" + r.songId + "'"), 0);
  // The run ends with its completion box, no fault box before it.
  EXPECT_EQ(AskedPrompts().last(), Completion(c.path, r, c.second)) << AskedPrompts().join(" | ").toStdString();
  EXPECT_EQ(QFile::exists(r.file), shared);
  EXPECT_EQ(Log(), "");
  if (!shared) {
    // The other album's file of the same name was never touched.
    EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
    return;
  }
  // The song that shared the file still finds it, whole.
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '" + r.keeper + "'"), 1);
  const QString stillNamed = library::SongOwnFile(r.keeper);
  ASSERT_TRUE(platform::fso().FileExists(stillNamed)) << stillNamed.toStdString();
  QFile kept(platform::fso().Resolve(stillNamed));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), bytes);
  if (c.second == Second::SameFolder150 && c.path == Path::Album) {
    // Every one of the album's 150 files is named by a song of 0001 too.
    for (int n = 1; n <= 150; ++n)
      EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + QString("/n%1.mp3").arg(n, 3, 10, QChar('0')))) << n;
  }
  if (c.path == Path::Album && r.albumId == "0001") {
    // The album's other file, which no other song names, went.
    EXPECT_FALSE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  }
}

// Every path on every column.
std::vector<Case> AllCases() {
  const std::pair<const char*, Path> paths[] = {{"MainWindow", Path::MainWindow},
                                                {"Find", Path::Find},
                                                {"MostPlayed", Path::MostPlayed},
                                                {"MissingFile", Path::MissingFile},
                                                {"Album", Path::Album}};
  const std::pair<const char*, Second> columns[] = {
      {"SameFolder", Second::SameFolder},     {"LinkToFolder", Second::LinkToFolder},
      {"SameFolder150", Second::SameFolder150}, {"OtherLettersAscii", Second::OtherLettersAscii},
      {"OtherLetters", Second::OtherLetters}, {"SymbolicLink", Second::SymbolicLink},
      {"NotShared", Second::None}};
  std::vector<Case> cases;
  for (const auto& [pathName, path] : paths)
    for (const auto& [columnName, second] : columns) cases.push_back({std::string(pathName) + columnName, path, second});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(DeletePaths, SharedFileDelete, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Two rows of one folder registered twice, both ticked in one run: the file
// goes with the last row that named it.
TEST_F(SharedFileDelete, TheFileGoesWithTheLastRowThatNamedIt) {
  Roles roles;
  auto* w = Start(Second::SameFolder, &roles);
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
