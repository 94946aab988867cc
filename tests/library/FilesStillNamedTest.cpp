// Which song files the remaining rows still lead to, on layouts the delete
// windows' tests do not build: a song file that is itself a link, links in a
// loop, a folder registered in other letters, a hard link, and several files
// asked at once.
#include <QDir>
#include <QFile>
#include <unistd.h>

#include "LibraryFixture.h"
#include "library/SongOwnFile.h"

namespace tunora::test {
namespace {

class FilesStillNamedTest : public LibraryTest {
 protected:
  // Album 0001 in song/A holding x.mp3, named by song 10001.
  void SetUp() override {
    LibraryTest::SetUp();
    a = Folder("song/A");
    b = Folder("song/B");
    MakeFile(a + "/x.mp3", "x");
    InsertAlbum("0001", "A", a);
    InsertSong("10001", "0001", "x", "-", "1", "x.mp3");
  }
  QString a, b;
};

TEST_F(FilesStillNamedTest, ASongFileThatIsALinkGoesAloneTheFileItLeadsToStays) {
  // Song 20001's file is a link to song 10001's file; 20001 is gone.
  ASSERT_TRUE(QFile::link("../A/x.mp3", b + "/y.mp3"));
  InsertAlbum("0002", "B", b);
  EXPECT_EQ(library::FilesNoSongNames({b + "/y.mp3"}), QStringList{b + "/y.mp3"});
  // The other way round: 10001 gone, 20001 still leads through its link.
  InsertSong("20001", "0002", "y", "-", "1", "y.mp3");
  Exec("DELETE FROM song WHERE id = '10001'");
  EXPECT_EQ(library::FilesNoSongNames({a + "/x.mp3"}), QStringList{});
}

TEST_F(FilesStillNamedTest, LinksInALoopEndTheCheck) {
  ASSERT_TRUE(QFile::link("loop2.mp3", b + "/loop1.mp3"));
  ASSERT_TRUE(QFile::link("loop1.mp3", b + "/loop2.mp3"));
  InsertAlbum("0002", "B", b);
  InsertSong("20001", "0002", "loop", "-", "1", "loop1.mp3");
  Exec("DELETE FROM song WHERE id = '10001'");
  EXPECT_EQ(library::FilesNoSongNames({a + "/x.mp3"}), QStringList{a + "/x.mp3"});
}

TEST_F(FilesStillNamedTest, AFolderRegisteredInOtherLettersLeadsToItsFiles) {
  InsertAlbum("0002", "A again", home->file("SONG/a/"));
  InsertSong("20001", "0002", "x", "-", "1", "X.Mp3");
  Exec("DELETE FROM song WHERE id = '10001'");
  EXPECT_EQ(library::FilesNoSongNames({a + "/x.mp3"}), QStringList{});
}

TEST_F(FilesStillNamedTest, AHardLinkKeepsTheDataByItself) {
  // Song 20001 names a hard link to x.mp3 in another album's folder.
  ASSERT_EQ(::link(QFile::encodeName(a + "/x.mp3").constData(), QFile::encodeName(b + "/x.mp3").constData()), 0);
  InsertAlbum("0002", "B", b);
  InsertSong("20001", "0002", "x", "-", "1", "x.mp3");
  Exec("DELETE FROM song WHERE id = '10001'");
  ASSERT_EQ(library::FilesNoSongNames({a + "/x.mp3"}), QStringList{a + "/x.mp3"});
  ASSERT_TRUE(QFile::remove(a + "/x.mp3"));
  QFile kept(library::SongOwnFile("20001"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "x");
}

TEST_F(FilesStillNamedTest, SeveralFilesAtOnceComeBackInTheirOrder) {
  // 10001 keeps x.mp3; 1.mp3 .. 3.mp3 lost their rows; none.mp3 is not there.
  QStringList files;
  for (const char* name : {"1.mp3", "x.mp3", "2.mp3", "none.mp3", "3.mp3"}) {
    files << a + "/" + name;
    if (QString(name) != "none.mp3") MakeFile(files.last());
  }
  EXPECT_EQ(library::FilesNoSongNames(files),
            (QStringList{a + "/1.mp3", a + "/2.mp3", a + "/none.mp3", a + "/3.mp3"}));
}

}  // namespace
}  // namespace tunora::test
