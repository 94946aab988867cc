// The bulk rename killed at chosen moments: in a child process, a kill at the
// file step (the fault-injecting file layer) or at the row step (a trigger of
// the child's own connection). Afterwards every row must name an existing
// file, and a rerun must finish the rename without reporting a clash.
#include <QDir>
#include <csignal>

#include "LibraryFixture.h"
#include "core/Conn.h"
#include "library/SongFileRenamer.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "support/KillPoints.h"

namespace tunora::test {
namespace {

struct Song {
  const char* id;
  const char* title;
  const char* artist;
  const char* file;
  const char* renamed;
};
// Two plain renames and two of the letter case only.
const Song kSongs[] = {
    {"10001", "One", "Ann", "s1.dat", "Ann-One.dat"},
    {"10002", "Two", "Ann", "ann-two.dat", "Ann-Two.dat"},
    {"10003", "Three", "Bee", "s3.mpeg", "Bee-Three.mpeg"},
    {"10004", "Four", "Bee", "BEE-FOUR.dat", "Bee-Four.dat"},
};

bool KillAt(const QString& path, const QString& name) {
  if (path.endsWith("/" + name)) ::raise(SIGKILL);
  return false;
}

class RenameKillTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    folder = Folder("song/0001");
    InsertAlbum("0001", "A", folder);
    for (const Song& s : kSongs) {
      MakeFile(folder + "/" + s.file, s.id);
      InsertSong(s.id, "0001", s.title, s.artist, "1", s.file);
    }
  }

  // Runs the rename in a child killed where `arm` says; true when it was killed.
  bool RunKilled(const std::function<void(platform::FaultyFileSystem&)>& arm) {
    const QString database = core::Conn().FilePath();
    core::Conn().Close();
    const bool killed = KilledInChild([&] {
      platform::FaultyFileSystem faulty;
      core::Conn().OpenFile(database);
      AddKillNowFunction(core::Conn().Handle());
      arm(faulty);
      platform::SetFileSystem(&faulty);
      library::clsSong songs;
      library::RenameSongFiles(songs, nullptr);
    });
    core::Conn().OpenFile(database);
    return killed;
  }

  // Each row's file, exactly as the row spells it, is in the folder and holds that song.
  void ExpectEveryRowNamesItsFile() {
    const QStringList onDisk = QDir(folder).entryList(QDir::Files);
    for (const Song& s : kSongs) {
      const QString name = Scalar("SELECT pathFileTo FROM song WHERE id = ?1", {s.id}).toString();
      EXPECT_TRUE(onDisk.contains(name)) << s.id << " names " << name.toStdString() << "; on disk "
                                         << onDisk.join(", ").toStdString();
      EXPECT_EQ(home->read("song/0001/" + name), QByteArray(s.id));
    }
  }

  QString folder;
};

TEST_F(RenameKillTest, KilledAtAnyStepLeavesRowsOnFilesAndTheRerunFinishes) {
  struct Case {
    const char* where;
    std::function<void(platform::FaultyFileSystem&)> arm;
  };
  const auto atFileStep = [](const char* operation, const char* name) {
    return [=](platform::FaultyFileSystem& f) {
      f.Fail({operation, [name](const QString& p) { return KillAt(p, name); }, 0});
    };
  };
  const auto atRow = [](const char* when, const char* name) {
    return [=](platform::FaultyFileSystem&) {
      core::Conn().Execute(QStringLiteral("CREATE TEMP TRIGGER kill_row %1 UPDATE OF pathFileTo ON song "
                                          "WHEN NEW.pathFileTo = '%2' BEGIN SELECT kill_now(); END")
                               .arg(QString::fromLatin1(when), QString::fromLatin1(name)));
    };
  };
  const Case cases[] = {
      {"before the first new name", atFileStep("LinkFile", "s1.dat")},
      {"before a case-only new name", atFileStep("LinkFile", "ann-two.dat")},
      {"file renamed, row not yet", atRow("BEFORE", "Bee-Three.mpeg")},
      {"case-only file renamed, row not yet", atRow("BEFORE", "Ann-Two.dat")},
      {"row written, not committed", atRow("AFTER", "Bee-Four.dat")},
      {"row written, old name still there", atFileStep("DeleteFile", "s3.mpeg")},
      {"case-only row written, old name still there", atFileStep("DeleteFile", "BEE-FOUR.dat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    ASSERT_TRUE(RunKilled(c.arm));
    ExpectEveryRowNamesItsFile();

    library::clsSong songs;
    const library::RenameOutcome rerun = library::RenameSongFiles(songs, nullptr);
    EXPECT_FALSE(rerun.stopped);
    EXPECT_TRUE(rerun.clashes.isEmpty()) << rerun.clashes.join(", ").toStdString();
    QStringList expected;
    for (const Song& s : kSongs) {
      EXPECT_EQ(Scalar("SELECT pathFileTo FROM song WHERE id = ?1", {s.id}).toString(), s.renamed);
      expected << s.renamed;
    }
    ExpectEveryRowNamesItsFile();
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), expected);  // no name left over
    EXPECT_EQ(Scalar("PRAGMA integrity_check").toString(), "ok");
  }
}

// What a run of an older build left after a kill: the file moved, the row not
// written, or the row differing from its file in letter case only.
TEST_F(RenameKillTest, RerunFinishesWhatAMoveFirstRunLeft) {
  QFile::rename(folder + "/s1.dat", folder + "/Ann-One.dat");
  QFile::rename(folder + "/BEE-FOUR.dat", folder + "/Bee-Four.dat");
  QFile::rename(folder + "/ann-two.dat", folder + "/Ann-Two.dat.tunora-rename");
  library::clsSong songs;
  const library::RenameOutcome rerun = library::RenameSongFiles(songs, nullptr);
  EXPECT_FALSE(rerun.stopped);
  EXPECT_TRUE(rerun.clashes.isEmpty()) << rerun.clashes.join(", ").toStdString();
  EXPECT_EQ(rerun.renamed, 4);
  for (const Song& s : kSongs)
    EXPECT_EQ(Scalar("SELECT pathFileTo FROM song WHERE id = ?1", {s.id}).toString(), s.renamed);
  ExpectEveryRowNamesItsFile();
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// Where the file system has no hard links, the file is moved and the row follows.
TEST_F(RenameKillTest, WithoutHardLinksTheFileIsMoved) {
  platform::FaultyFileSystem noLinks;
  noLinks.Fail("LinkFile", "/", platform::err::PermissionDenied);
  platform::SetFileSystem(&noLinks);
  library::clsSong songs;
  const library::RenameOutcome run = library::RenameSongFiles(songs, nullptr);
  EXPECT_EQ(run.renamed, 4);
  EXPECT_TRUE(run.clashes.isEmpty());
  ExpectEveryRowNamesItsFile();
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

}  // namespace
}  // namespace tunora::test
