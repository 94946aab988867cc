// File helpers: folders, single file deletes, size texts.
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

// Uses the library fixture as it is, which provides the temporary home, files and log.
class FileHelperTest : public LibraryTest {};

TEST_F(FileHelperTest, NewFolderCreatesOnlyTheLastLevel) {
  // NewFolder makes one level only.
  EXPECT_TRUE(modFSo::NewFolder(home->file("song")));
  EXPECT_TRUE(QFileInfo(home->file("song")).isDir());
  EXPECT_FALSE(modFSo::NewFolder(home->file("song")));  // exists
  // A folder that already exists gives false and is logged with 58.
  EXPECT_TRUE(Log().contains("modFSo.NewFolder=58")) << Log().toStdString();
  // A missing parent gives false, and the parent is not created either.
  EXPECT_FALSE(modFSo::NewFolder(home->file("a/b")));  // missing parent
  EXPECT_FALSE(QFileInfo::exists(home->file("a")));
}

TEST_F(FileHelperTest, ADriveRootGetsItsSongFolderCreatedOtherFoldersStayAsTheyAre) {
  const QString root = home->file("disk");
  const QString below = home->file("disk/Music/Pop");
  QDir().mkpath(below);
  // Inject makes the MountTable list exactly "/" and root, so root counts as a drive root.
  platform::MountTable::Inject(QStringList{"/", root});
  // For a drive root, the song folder qzSong is created under it and returned.
  EXPECT_EQ(modFSo::SongFolderAtDriveRoot(root), root + "/qzSong");
  EXPECT_TRUE(QFileInfo(root + "/qzSong").isDir());
  // The trailing slash does not matter, and an existing qzSong is kept.
  EXPECT_EQ(modFSo::SongFolderAtDriveRoot(root + "/"), root + "/qzSong");  // exists already: kept
  // A folder below a root is returned unchanged and nothing is created in it.
  EXPECT_EQ(modFSo::SongFolderAtDriveRoot(below), below);
  EXPECT_FALSE(QFileInfo::exists(below + "/qzSong"));

  // A read-only drive root: the creation fails and says so.
  platform::FaultyFileSystem faulty;
  // The faulty file system fails CreateFolder for qzSong with 70, so the call throws BasicError.
  faulty.Fail("CreateFolder", "qzSong", 70);
  platform::SetFileSystem(&faulty);
  const QString other = home->file("disk2");
  QDir().mkpath(other);
  platform::MountTable::Inject(QStringList{"/", other});
  EXPECT_THROW(modFSo::SongFolderAtDriveRoot(other), platform::BasicError);
  // The real file system and the real mount table are put back for the checks and the tests that
  // follow.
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
  // A read-only file is left in place, and the call returns false.
  EXPECT_FALSE(modFSo::DelFile(locked));
  EXPECT_TRUE(QFileInfo::exists(locked));
  // A missing file gives false, and none of these cases writes to the log.
  EXPECT_FALSE(modFSo::DelFile(home->file("none.dat")));
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(FileHelperTest, MegabyteTexts) {
  // The byte count is divided by 1048576: 1572864 / 1048576 = 1.5, shown with two decimals.
  EXPECT_EQ(modFSo::FileLenToMB(1572864), "1.50 Mb.");
  // Below 1 there is no leading zero: 0 gives ".00" and 524288 gives ".50".
  EXPECT_EQ(modFSo::FileLenToMB(0), ".00 Mb.");
  EXPECT_EQ(modFSo::FileLenToMB(524288), ".50 Mb.");
  // A fraction of a byte does not change the text.
  EXPECT_EQ(modFSo::FileLenToMB(1572864.9), "1.50 Mb.");
}

TEST_F(FileHelperTest, FolderSizeTextCountsVisibleFilesDirectlyInTheFolder) {
  // A missing folder and an empty folder both give an empty text.
  EXPECT_EQ(modFSo::FolderSizeText(home->file("missing")), "");
  const QString f = Folder("album");
  EXPECT_EQ(modFSo::FolderSizeText(f), "");
  MakeFile(f + "/a.dat", QByteArray(1024 * 1024, 'a'));
  MakeFile(f + "/b.dat", QByteArray(512 * 1024, 'b'));
  MakeFile(f + "/.hidden", QByteArray(4 * 1024 * 1024, 'h'));
  MakeFile(f + "/sub/c.dat", QByteArray(4 * 1024 * 1024, 'c'));
  // 1 MiB plus 0.5 MiB gives 1.50 Mb. The hidden file and the file in sub are not counted.
  EXPECT_EQ(modFSo::FolderSizeText(f), "1.50 Mb.");
  QFile big(f + "/big.dat");  // sparse: 1535.5 MB more
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64(1535) * 1024 * 1024 + 512 * 1024));
  big.close();
  // 1.5 MiB plus 1535.5 MiB is 1537 MiB, and 1537 / 1024 = 1.501, shown as 1.50 Gb.
  EXPECT_EQ(modFSo::FolderSizeText(f), "1.50 Gb.");
  // Past 2 and 4 GiB: the sum does not wrap.
  ASSERT_TRUE(big.resize(qint64(3) * 1024 * 1024 * 1024 - 1536 * 1024));
  // The big file is now 3 GiB minus 1.5 MiB, and adding a and b makes exactly 3 GiB.
  EXPECT_EQ(modFSo::FolderSizeText(f), "3.00 Gb.");
  QFile more(f + "/more.dat");
  ASSERT_TRUE(more.open(QIODevice::WriteOnly));
  ASSERT_TRUE(more.resize(qint64(2) * 1024 * 1024 * 1024));
  more.close();
  // Another 2 GiB makes 5 GiB, which is past 4 GiB.
  EXPECT_EQ(modFSo::FolderSizeText(f), "5.00 Gb.");
}

}  // namespace
}  // namespace tunora::test
