// Bulk renaming of song files and its progress window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryFixture.h"
#include "library/SongFileRenamer.h"
#include "library/clsSong.h"
#include "library/frmReplaceFileName.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "support/AsNobody.h"

namespace tunora::test {
namespace {

using library::clsSong;

// Records what RenameSongFiles reports: the row total from Begin (-1 until it is called) and each
// Step's processed and renamed counts, ignoring the third argument.
struct Recorder : library::RenameProgress {
  int total = -1;
  QList<QPair<int, int>> steps;
  void Begin(int n) override { total = n; }
  void Step(int processed, int renamed, int) override { steps.append({processed, renamed}); }
};

class RenameTest : public LibraryTest {
 protected:
  // Every test starts with album 0001 registered on song/0001 and no songs in it.
  void SetUp() override {
    LibraryTest::SetUp();
    folder = Folder("song/0001");
    InsertAlbum("0001", "A", folder);
  }
  // The file name exactly as the song row spells it, relative to the album folder.
  QString FileOf(const QString& id) {
    return Scalar("SELECT pathFileTo FROM song WHERE id = ?1", {id}).toString();
  }
  bool Exists(const QString& name) { return QFileInfo::exists(folder + "/" + name); }
  QString folder;
  clsSong song;
};

// Seven rows, traced: 10001 and 10002 are renamed; 10003's file is missing and 10004 already bears
// its new name, so neither is touched; 10005 takes Dee-Same.dat, so 10006, wanting the same name,
// is a clash; 10007 is renamed with its slashes made safe. Four renames in all.
TEST_F(RenameTest, RenamesMovesFirstSkipsClashesAndCountsRealRenames) {
  MakeFile(folder + "/old1.dat", "one");
  MakeFile(folder + "/clip.mpeg", "two");
  MakeFile(folder + "/Cat-Sun.dat", "three");
  MakeFile(folder + "/a.dat", "first");
  MakeFile(folder + "/b.dat", "second");
  MakeFile(folder + "/e.dat", "five");
  InsertSong("10001", "0001", "Love", "Ann", "1", "old1.dat");
  InsertSong("10002", "0001", "Rain", "Bee", "1", "clip.mpeg");
  InsertSong("10003", "0001", "Gone", "Nobody", "1", "missing.dat");
  InsertSong("10004", "0001", "Sun", "Cat", "1", "Cat-Sun.dat");
  InsertSong("10005", "0001", "Same", "Dee", "1", "a.dat");
  InsertSong("10006", "0001", "Same", "Dee", "1", "b.dat");
  InsertSong("10007", "0001", "AC/DC ../x", "Eve", "1", "e.dat");

  Recorder progress;
  const library::RenameOutcome out = library::RenameSongFiles(song, &progress);
  EXPECT_TRUE(out.anySong);
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(out.renamed, 4);
  // Each of the seven rows gets one Step, including the rows left as they were, and the last Step
  // reports 7 processed and 4 renamed.
  EXPECT_EQ(progress.total, 7);
  ASSERT_EQ(progress.steps.size(), 7);
  EXPECT_EQ(progress.steps.last(), qMakePair(7, 4));

  EXPECT_EQ(FileOf("10001"), "Ann-Love.dat");
  EXPECT_TRUE(Exists("Ann-Love.dat"));
  EXPECT_FALSE(Exists("old1.dat"));
  EXPECT_EQ(FileOf("10002"), "Bee-Rain.mpeg");  // the full extension stays
  EXPECT_EQ(FileOf("10003"), "missing.dat");
  EXPECT_EQ(FileOf("10004"), "Cat-Sun.dat");
  EXPECT_EQ(FileOf("10005"), "Dee-Same.dat");
  EXPECT_EQ(FileOf("10006"), "b.dat");  // clash: skipped, nothing deleted
  EXPECT_TRUE(Exists("b.dat"));
  EXPECT_EQ(out.clashes, QStringList{folder + "/b.dat"});
  // Each "/" becomes "_" and the ".." shrinks to one dot, so the new name cannot leave the folder.
  EXPECT_EQ(FileOf("10007"), "Eve-AC_DC ._x.dat");  // stays inside the album folder
  EXPECT_TRUE(Exists("Eve-AC_DC ._x.dat"));
  // Six files were made and six remain; the clash deleted nothing.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6);  // no file lost
}

TEST_F(RenameTest, SetReplaceFileShowsTheCountAndTheSkippedFiles) {
  MakeFile(folder + "/a.dat");
  MakeFile(folder + "/b.dat");
  InsertSong("10001", "0001", "Same", "Dee", "1", "a.dat");
  InsertSong("10002", "0001", "Same", "Dee", "1", "b.dat");
  // setReplaceFile reports in a single box: the count of renamed files first, then each skipped
  // file's full path; no progress window stays visible.
  EXPECT_TRUE(song.setReplaceFile());
  const QStringList asked = AskedPrompts();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(QStringLiteral("ดำเนินการเปลี่ยนชื่อไฟล์เรียบร้อยจำนวน : 1 ไฟล์"))) << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains(folder + "/b.dat"));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(RenameTest, EmptyLibraryShowsNothing) {
  // With no songs it returns false and asks nothing.
  EXPECT_FALSE(song.setReplaceFile());
  EXPECT_TRUE(AskedPrompts().isEmpty());
}

// Only the letter case changes: one file remains under the new spelling, and this counts as a
// rename.
TEST_F(RenameTest, LetterCaseOnlyRenameKeepsTheFile) {
  MakeFile(folder + "/ann-love.dat", "data");
  InsertSong("10001", "0001", "Love", "Ann", "1", "ann-love.dat");
  const auto out = library::RenameSongFiles(song, nullptr);
  EXPECT_EQ(out.renamed, 1);
  EXPECT_EQ(FileOf("10001"), "Ann-Love.dat");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Ann-Love.dat"});
}

// On a case-sensitive file system both spellings coexist. The target is another file, so the row
// is skipped as a clash, both contents stay, and the run goes on to z.dat.
TEST_F(RenameTest, LetterCaseOnlyRenameOntoAnotherFileIsAClash) {
  // Both spellings exist side by side on this file system.
  MakeFile(folder + "/ann-love.dat", "mine");
  MakeFile(folder + "/Ann-Love.dat", "other");
  MakeFile(folder + "/z.dat", "zed");
  InsertSong("10001", "0001", "Love", "Ann", "1", "ann-love.dat");
  InsertSong("10002", "0001", "Z", "Zed", "1", "z.dat");
  const auto out = library::RenameSongFiles(song, nullptr);
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(out.renamed, 1);  // the run went on past the clash
  EXPECT_EQ(out.clashes, QStringList{folder + "/ann-love.dat"});
  EXPECT_EQ(FileOf("10001"), "ann-love.dat");
  EXPECT_EQ(FileOf("10002"), "Zed-Z.dat");
  QFile mine(folder + "/ann-love.dat"), other(folder + "/Ann-Love.dat");
  ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(mine.readAll(), "mine");
  EXPECT_EQ(other.readAll(), "other");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// One folder registered twice: two rows name each file. Every row keeps
// naming an existing file holding its song; no file is lost.
TEST_F(RenameTest, TwoRowsOnOneFileBothKeepTheirSong) {
  // Album 0002 shares 0001's folder, so 10001 and 20001 name x.dat, and 10002 and 20002 name y.dat
  // (20002 as Y.DAT).
  InsertAlbum("0002", "A again", folder);
  MakeFile(folder + "/x.dat", "love");
  MakeFile(folder + "/y.dat", "rain");
  InsertSong("10001", "0001", "Love", "Ann", "1", "x.dat");
  InsertSong("10002", "0001", "Rain", "Bee", "1", "y.dat");
  InsertSong("20001", "0002", "Love", "Ann", "1", "x.dat");   // the same song again
  InsertSong("20002", "0002", "Snow", "Cee", "1", "Y.DAT");   // the same file under other words and letters
  const auto out = library::RenameSongFiles(song, nullptr);
  EXPECT_FALSE(out.stopped);
  EXPECT_TRUE(out.clashes.isEmpty()) << out.clashes.join(", ").toStdString();
  EXPECT_EQ(FileOf("10001"), "Ann-Love.dat");
  EXPECT_EQ(FileOf("20001"), "Ann-Love.dat");
  EXPECT_EQ(FileOf("10002"), "Bee-Rain.dat");
  // Each row keeps the extension spelled as in its own old name, so y.dat's data ends up as
  // Cee-Snow.DAT.
  EXPECT_EQ(FileOf("20002"), "Cee-Snow.DAT");  // the extension as that row spelled it
  const QList<QPair<const char*, QByteArray>> songs{{"10001", "love"}, {"20001", "love"}, {"10002", "rain"},
                                                     {"20002", "rain"}};
  for (const auto& [id, content] : songs) {
    QFile file(folder + "/" + FileOf(id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
    EXPECT_EQ(file.readAll(), content) << id;
  }
  // Exactly three files remain: both old names are gone and no extra copy is left.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Ann-Love.dat", "Bee-Rain.dat", "Cee-Snow.DAT"}));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// Without hard links a shared file cannot move from under one row: both rows
// keep its name.
TEST_F(RenameTest, TwoRowsOnOneFileWithoutHardLinksKeepTheName) {
  InsertAlbum("0002", "A again", folder);
  MakeFile(folder + "/x.dat", "love");
  MakeFile(folder + "/z.dat", "zed");
  InsertSong("10001", "0001", "Love", "Ann", "1", "x.dat");
  InsertSong("20001", "0002", "Other", "Bee", "1", "x.dat");
  InsertSong("10003", "0001", "Z", "Zed", "1", "z.dat");
  // Every LinkFile under "/" fails with PermissionDenied. Moving x.dat would strand the other row
  // naming it, so both keep x.dat and only z.dat is renamed.
  platform::FaultyFileSystem noLinks;
  noLinks.Fail("LinkFile", "/", platform::err::PermissionDenied);
  platform::SetFileSystem(&noLinks);
  const auto out = library::RenameSongFiles(song, nullptr);
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(out.renamed, 1);
  EXPECT_EQ(FileOf("10001"), "x.dat");
  EXPECT_EQ(FileOf("20001"), "x.dat");
  EXPECT_EQ(FileOf("10003"), "Zed-Z.dat");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"x.dat", "Zed-Z.dat"}));
}

// ro.dat is renamed and stays read-only. mine.dat's new name, Fay-Taken.dat, belongs to another
// read-only file, so that row is a clash and neither file is deleted.
TEST_F(RenameTest, ReadOnlyFilesAreRenamedAndNeverDeleted) {
  auto& fs = platform::fso();
  MakeFile(folder + "/ro.dat", "locked");
  MakeFile(folder + "/Fay-Taken.dat", "kept");  // a read-only file already bearing the new name
  MakeFile(folder + "/mine.dat", "mine");
  fs.SetReadOnly(folder + "/ro.dat", true);
  fs.SetReadOnly(folder + "/Fay-Taken.dat", true);
  InsertSong("10001", "0001", "Lock", "Fay", "1", "ro.dat");
  InsertSong("10002", "0001", "Taken", "Fay", "1", "mine.dat");
  const auto out = library::RenameSongFiles(song, nullptr);
  EXPECT_EQ(out.renamed, 1);
  EXPECT_EQ(FileOf("10001"), "Fay-Lock.dat");
  EXPECT_TRUE(fs.IsReadOnly(folder + "/Fay-Lock.dat"));  // the name changes, the protection stays
  EXPECT_EQ(FileOf("10002"), "mine.dat");
  EXPECT_EQ(out.clashes, QStringList{folder + "/mine.dat"});
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Fay-Lock.dat", "Fay-Taken.dat", "mine.dat"}));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// Both LinkFile and MoveFile fail on 1.dat with code 70. The run stops at that first failure, so
// 2.dat is never reached; the code goes to the log and the box says the run stopped.
TEST_F(RenameTest, FailingMoveLeavesFileAndRowAndEndsTheRun) {
  MakeFile(folder + "/1.dat");
  MakeFile(folder + "/2.dat");
  InsertSong("10001", "0001", "One", "A", "1", "1.dat");
  InsertSong("10002", "0001", "Two", "A", "1", "2.dat");
  platform::FaultyFileSystem faulty;
  faulty.Fail("LinkFile", "1.dat", 70);
  faulty.Fail("MoveFile", "1.dat", 70);
  platform::SetFileSystem(&faulty);
  EXPECT_TRUE(song.setReplaceFile());
  EXPECT_EQ(FileOf("10001"), "1.dat");
  EXPECT_TRUE(Exists("1.dat"));
  EXPECT_EQ(FileOf("10002"), "2.dat");  // the run ended at the failure
  EXPECT_TRUE(Log().contains("clsSong.setReplaceFile=70")) << Log().toStdString();
  EXPECT_TRUE(AskedPrompts().join("\n").contains(QStringLiteral("หยุดการเปลี่ยนชื่อก่อนครบทุกไฟล์")));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible());
}

// The trigger aborts every update of song, so the row write fails after the file step. The old
// name must be back on disk and no A-One.dat left; the run counts as stopped with nothing renamed.
TEST_F(RenameTest, FailingRowWritePutsTheOldNameBack) {
  MakeFile(folder + "/1.dat", "keep");
  InsertSong("10001", "0001", "One", "A", "1", "1.dat");
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON song BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
  const auto out = library::RenameSongFiles(song, nullptr);
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.renamed, 0);
  EXPECT_EQ(FileOf("10001"), "1.dat");
  EXPECT_TRUE(Exists("1.dat"));
  EXPECT_FALSE(Exists("A-One.dat"));
  EXPECT_TRUE(Log().contains("clsSong.saveDataPathFile=")) << Log().toStdString();
}

// Album folders that take no new name (no write for this user, a read-only
// disk): one box names them before any file is touched; the files and rows
// of every album stay as they were, the writable ones included.
TEST_F(RenameTest, FoldersThatTakeNoNewNameAreSaidOnceBeforeAnyFileIsRenamed) {
  // A second album whose folder the rules below make unwritable; album 0001's folder stays
  // writable.
  const QString refused = Folder("song/0002");
  InsertAlbum("0002", "B", refused);
  MakeFile(folder + "/1.dat", "one");
  MakeFile(refused + "/2.dat", "two");
  MakeFile(refused + "/3.dat", "three");
  InsertSong("10001", "0001", "One", "A", "1", "1.dat");
  InsertSong("20001", "0002", "Two", "B", "1", "2.dat");
  InsertSong("20002", "0002", "Three", "B", "1", "3.dat");
  const auto unchanged = [&] {
    EXPECT_EQ(FileOf("10001"), "1.dat");
    EXPECT_EQ(FileOf("20001"), "2.dat");
    EXPECT_EQ(FileOf("20002"), "3.dat");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"1.dat"});
    EXPECT_EQ(QDir(refused).entryList(QDir::Files), (QStringList{"2.dat", "3.dat"}));
  };
  // A rule matches any path inside the refused folder.
  const auto inRefused = [&](const QString& path) { return path.startsWith(refused); };
  const QString noWrite =
      QStringLiteral("โฟลเดอร์ %1 ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)").arg(refused);
  // Two ways a folder takes no new name. WriteAccess fails with EACCES and its reason names the
  // folder; ReadOnlyDisk's reason names the first song file read there. Each box is the fixed
  // prefix, the reason, "\r" and the closing line.
  const struct {
    const char* name;
    platform::FaultyFileSystem::Rule rule;
    QString reason;
  } cases[] = {
      {"no write in the folder", {QStringLiteral("WriteAccess"), inRefused, EACCES}, noWrite},
      {"read-only disk",
       {QStringLiteral("ReadOnlyDisk"), inRefused, 0},
       QStringLiteral("ดิสก์ที่เก็บไฟล์ %1/3.dat เป็นแบบอ่านได้อย่างเดียว").arg(refused)},  // its first song read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script is reset per case, so AskedPrompts holds only that case's box, and the real file
    // system is restored before the checks.
    platform::ui::Script::Reset();
    platform::FaultyFileSystem faulty;
    faulty.Fail(c.rule);
    platform::SetFileSystem(&faulty);
    EXPECT_TRUE(song.setReplaceFile());
    platform::SetFileSystem(nullptr);
    EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("เปลี่ยนชื่อไฟล์ไม่ได้ เพราะ") + c.reason +
                                          QStringLiteral("\rไม่มีไฟล์ใดถูกเปลี่ยนชื่อ")});
    unchanged();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible());
  }
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
  // For real, as an ordinary user in folders of root's: both are named.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ::chmod(QFile::encodeName(home->path()).constData(), 0755);
  const QString said = AsNobody([&] {
    const library::RenameOutcome out = library::RenameSongFiles(song, nullptr);
    return out.refusals.join(QStringLiteral(" | ")) + QStringLiteral(" / renamed %1").arg(out.renamed);
  });
  EXPECT_EQ(said, QStringLiteral("โฟลเดอร์ %1 ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้) | ").arg(folder) +
                      noWrite + QStringLiteral(" / renamed 0"));
  unchanged();
}

TEST(SafeSongFileName, Table) {
  const struct {
    QString artist, title, old, expected;
  } cases[] = {
      {"Ann", "Love", "x.dat", "Ann-Love.dat"},
      {"Ann", "Love", "x.mpeg", "Ann-Love.mpeg"},
      {"Ann", "Love", "x.rm", "Ann-Love.rm"},
      {"Ann", "Love", "noext", "Ann-Love"},
      {"A/B", "C\\D", "x.dat", "A_B-C_D.dat"},
      {"..", "..", "x.dat", "-.dat"},
      {"..", "", "x.dat", "-.dat"},
      {"Tab\there", "Line\nbreak", "x.mp3", "Tab_here-Line_break.mp3"},
      {"Q?", "<*>|\"", "x.mp3", "Q_-_____.mp3"},
      {QStringLiteral("วงน้ำ"), QStringLiteral("ลมหนาว"), "x.dat", QStringLiteral("วงน้ำ-ลมหนาว.dat")},
  };
  // The new name is Artist-Title plus the old extension, or none when the old name had none.
  // Slashes, backslashes, tabs, newlines and ? < * > | " become "_", and ".." parts become empty,
  // leaving just "-.dat".
  for (const auto& c : cases)
    EXPECT_EQ(library::SafeSongFileName(c.artist, c.title, c.old), c.expected) << c.artist.toStdString();
  // 400 Thai letters and 600 Thai marks take 3 UTF-8 bytes each, 3000 bytes in all. The name must
  // be cut to at most 255 bytes and still end in ".dat".
  const QString longName = library::SafeSongFileName(QString(400, QChar(0x0E01)), QString(600, QChar(0x0E48)), "a.dat");
  EXPECT_LE(longName.toUtf8().size(), 255);
  EXPECT_TRUE(longName.endsWith(".dat"));
}

TEST(ReplaceFileWindow, ShowsProgressAndClosesOnlyAtTheEnd) {
  library::frmReplaceFileName window;
  EXPECT_EQ(window.Label1->text(), QStringLiteral("กำลังเปลี่ยนชื่อไฟล์เพลง ตามข้อมูลรายการเพลง"));
  EXPECT_EQ(window.lblShow->text(), "...");
  window.Begin(4);
  EXPECT_TRUE(window.isVisible());
  // Step(processed, renamed, total) moves the bar to processed out of total and shows renamed
  // against total in the label.
  window.Step(2, 1, 4);
  EXPECT_EQ(window.pgb->maximum(), 4);
  EXPECT_EQ(window.pgb->value(), 2);
  EXPECT_EQ(window.lblShow->text(), QStringLiteral("สถานะ : กำลังเปลี่ยนชื่อไฟล์เพลง จำนวน 1 / 4"));
  // close() is refused while the run goes on; only Finish hides the window.
  window.close();  // the user cannot close it
  EXPECT_TRUE(window.isVisible());
  if (!qEnvironmentVariableIsEmpty("TUNORA_SCREENSHOTS"))
    window.grab().save(qEnvironmentVariable("TUNORA_SCREENSHOTS") + "/frmReplaceFileName.png");
  window.Finish();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace tunora::test
