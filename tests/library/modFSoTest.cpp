// File helpers: folders, single and album-wide deletes, size texts.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LibraryFixture.h"
#include "library/modFSo.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"

namespace tunora::test {
namespace {

class FileHelperTest : public LibraryTest {};

TEST_F(FileHelperTest, NewFolderCreatesOnlyTheLastLevel) {
  EXPECT_TRUE(modFSo::NewFolder(home->file("song")));
  EXPECT_TRUE(QFileInfo(home->file("song")).isDir());
  EXPECT_FALSE(modFSo::NewFolder(home->file("song")));  // exists
  EXPECT_TRUE(Log().contains("modFSo.NewFolder=58")) << Log().toStdString();
  EXPECT_FALSE(modFSo::NewFolder(home->file("a/b")));  // missing parent
  EXPECT_FALSE(QFileInfo::exists(home->file("a")));
}

TEST_F(FileHelperTest, ADriveRootGetsItsSongFolderCreatedOtherFoldersStayAsTheyAre) {
  const QString root = home->file("disk");
  const QString below = home->file("disk/Music/Pop");
  QDir().mkpath(below);
  platform::MountTable::Inject(QStringList{"/", root});
  EXPECT_EQ(modFSo::SongFolderAtDriveRoot(root), root + "/qzSong");
  EXPECT_TRUE(QFileInfo(root + "/qzSong").isDir());
  EXPECT_EQ(modFSo::SongFolderAtDriveRoot(root + "/"), root + "/qzSong");  // exists already: kept
  EXPECT_EQ(modFSo::SongFolderAtDriveRoot(below), below);
  EXPECT_FALSE(QFileInfo::exists(below + "/qzSong"));

  // A read-only drive root: the creation fails and says so.
  platform::FaultyFileSystem faulty;
  faulty.Fail("CreateFolder", "qzSong", 70);
  platform::SetFileSystem(&faulty);
  const QString other = home->file("disk2");
  QDir().mkpath(other);
  platform::MountTable::Inject(QStringList{"/", other});
  EXPECT_THROW(modFSo::SongFolderAtDriveRoot(other), platform::BasicError);
  platform::SetFileSystem(nullptr);
  platform::MountTable::Inject(std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(other + "/qzSong"));
}

TEST_F(FileHelperTest, DelFileNeverDeletesAReadOnlyFileAndLogsNothing) {
  const QString file = MakeFile(home->file("x.dat"));
  const QString locked = MakeFile(home->file("locked.dat"));
  platform::fso().SetReadOnly(locked, true);
  EXPECT_TRUE(modFSo::DelFile(file));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(modFSo::DelFile(locked));
  EXPECT_TRUE(QFileInfo::exists(locked));
  EXPECT_FALSE(modFSo::DelFile(home->file("none.dat")));
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(FileHelperTest, DelFileAllDeletesOnlyThisAlbumsFiles) {
  // Two video CDs registered in place: both albums hold an "AVSEQ01.DAT".
  const QString a = Folder("cd1"), b = Folder("cd2");
  InsertAlbum("0001", "CD 1", a);
  InsertAlbum("0002", "CD 2", b);
  MakeFile(a + "/AVSEQ01.DAT");
  MakeFile(a + "/AVSEQ02.DAT");
  MakeFile(b + "/AVSEQ01.DAT");
  InsertSong("10001", "0001", "t1", "x", "1", "AVSEQ01.DAT");
  InsertSong("10002", "0001", "t2", "x", "1", "AVSEQ02.DAT");
  InsertSong("10003", "0001", "t3", "x", "1", "AVSEQ03.DAT");   // file already gone
  InsertSong("10004", "0001", "t4", "x", "1", "../cd2/AVSEQ01.DAT");  // never a path out of the folder
  InsertSong("20001", "0002", "u1", "x", "1", "AVSEQ01.DAT");

  EXPECT_TRUE(modFSo::DelFileAll("0001"));
  EXPECT_FALSE(QFileInfo::exists(a + "/AVSEQ01.DAT"));
  EXPECT_FALSE(QFileInfo::exists(a + "/AVSEQ02.DAT"));
  EXPECT_TRUE(QFileInfo::exists(b + "/AVSEQ01.DAT"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM song").toInt(), 5);  // rows are the caller's business
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(FileHelperTest, DelFileAllStopsAtAReadOnlyFile) {
  const QString a = Folder("album");
  InsertAlbum("0001", "A", a);
  MakeFile(a + "/1.dat");
  MakeFile(a + "/2.dat");
  MakeFile(a + "/3.dat");
  platform::fso().SetReadOnly(a + "/2.dat", true);
  InsertSong("10001", "0001", "t", "x", "1", "1.dat");
  InsertSong("10002", "0001", "t", "x", "1", "2.dat");
  InsertSong("10003", "0001", "t", "x", "1", "3.dat");
  EXPECT_FALSE(modFSo::DelFileAll("0001"));
  EXPECT_FALSE(QFileInfo::exists(a + "/1.dat"));
  EXPECT_TRUE(QFileInfo::exists(a + "/2.dat"));
  EXPECT_TRUE(QFileInfo::exists(a + "/3.dat"));
  EXPECT_TRUE(Log().contains("modFSo.DelFileAll=70")) << Log().toStdString();
}

TEST_F(FileHelperTest, DelFileAllReportsAFailingDelete) {
  const QString a = Folder("album");
  InsertAlbum("0001", "A", a);
  MakeFile(a + "/1.dat");
  InsertSong("10001", "0001", "t", "x", "1", "1.dat");
  platform::FaultyFileSystem faulty;
  faulty.Fail("DeleteFile", "1.dat", 75);
  platform::SetFileSystem(&faulty);
  EXPECT_FALSE(modFSo::DelFileAll("0001"));
  EXPECT_TRUE(QFileInfo::exists(a + "/1.dat"));
  EXPECT_TRUE(Log().contains("modFSo.DelFileAll=75")) << Log().toStdString();
}

TEST_F(FileHelperTest, MegabyteTexts) {
  EXPECT_EQ(modFSo::FileLenToMB(1572864), "1.50 Mb.");
  EXPECT_EQ(modFSo::FileLenToMB(0), ".00 Mb.");
  EXPECT_EQ(modFSo::FileLenToMB(524288), ".50 Mb.");
  EXPECT_EQ(modFSo::FileLenToMB(1572864.9), "1.50 Mb.");
}

TEST_F(FileHelperTest, FolderSizeTextCountsVisibleFilesDirectlyInTheFolder) {
  EXPECT_EQ(modFSo::FolderSizeText(home->file("missing")), "");
  const QString f = Folder("album");
  EXPECT_EQ(modFSo::FolderSizeText(f), "");
  MakeFile(f + "/a.dat", QByteArray(1024 * 1024, 'a'));
  MakeFile(f + "/b.dat", QByteArray(512 * 1024, 'b'));
  MakeFile(f + "/.hidden", QByteArray(4 * 1024 * 1024, 'h'));
  MakeFile(f + "/sub/c.dat", QByteArray(4 * 1024 * 1024, 'c'));
  EXPECT_EQ(modFSo::FolderSizeText(f), "1.50 Mb.");
  QFile big(f + "/big.dat");  // sparse: 1535.5 MB more
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64(1535) * 1024 * 1024 + 512 * 1024));
  big.close();
  EXPECT_EQ(modFSo::FolderSizeText(f), "1.50 Gb.");
  // Past 2 and 4 GiB: the sum does not wrap.
  ASSERT_TRUE(big.resize(qint64(3) * 1024 * 1024 * 1024 - 1536 * 1024));
  EXPECT_EQ(modFSo::FolderSizeText(f), "3.00 Gb.");
  QFile more(f + "/more.dat");
  ASSERT_TRUE(more.open(QIODevice::WriteOnly));
  ASSERT_TRUE(more.resize(qint64(2) * 1024 * 1024 * 1024));
  more.close();
  EXPECT_EQ(modFSo::FolderSizeText(f), "5.00 Gb.");
}

}  // namespace
}  // namespace tunora::test
