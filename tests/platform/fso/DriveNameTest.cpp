// The drive part of a path against an injected mount table, and the mount
// table read from mountinfo text.
#include <gtest/gtest.h>

#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"

using platform::FileSystem;
using platform::MountTable;

namespace {

class DriveNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MountTable::Inject(QStringList{"/", "/home", "/media/singer/OLD", "/srv/music", "/mnt", "/mnt/data"});
  }
  void TearDown() override { MountTable::Inject(std::nullopt); }
};

TEST_F(DriveNameTest, TableOfPaths) {
  struct Case {
    const char* path;
    const char* drive;
  } cases[] = {
      // Windows text: the drive letter, or the network share.
      {"C:\\Songs\\Pop", "C:"},
      {"e:", "e:"},
      {"D:/music", "D:"},
      {"\\\\server\\share\\Songs\\a.mp3", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server", ""},
      // POSIX: the longest mount point that is a whole-component prefix.
      {"/home/singer/song", "/home"},
      {"/homework/song", "/"},
      {"/srv/music", "/srv/music"},
      {"/srv/music/Pop/a.mp3", "/srv/music"},
      {"/srv/musical/a.mp3", "/"},
      {"/media/singer/OLD/Songs/Pop", "/media/singer/OLD"},
      {"/mnt/data/x", "/mnt/data"},
      // A removable-disk folder counts as the drive when its disk is gone.
      {"/media/singer/GONE/Songs", "/media/singer/GONE"},
      {"/media/singer/GONE", "/media/singer/GONE"},
      {"/media/singer", "/"},
      {"/run/media/singer/USB/Pop", "/run/media/singer/USB"},
      {"/run/media/singer", "/"},
      {"/mnt/backup/Pop", "/mnt/backup"},
      {"/mnt", "/mnt"},
      {"/srv/k/Pop", "/"},
      {"/", "/"},
      // No drive part.
      {"Songs/Pop", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileSystem::GetDriveName(QString::fromUtf8(c.path)), QString::fromUtf8(c.drive)) << c.path;
}

TEST_F(DriveNameTest, DriveRootsAreMountPointsSlashAndRemovableFolders) {
  for (const char* root : {"/", "/home", "/home/", "/srv/music", "/media/singer/OLD", "/media/singer/GONE/", "/mnt",
                           "E:", "E:\\", "\\\\server\\share"})
    EXPECT_TRUE(platform::IsDriveRoot(QString::fromUtf8(root))) << root;
  for (const char* folder : {"/home/singer", "/srv/music/Pop", "/media/singer", "E:\\Music\\Pop", "Songs", ""})
    EXPECT_FALSE(platform::IsDriveRoot(QString::fromUtf8(folder))) << folder;
}

TEST(MountTable, ParsesMountPointsWithEscapesAndAlwaysHasTheRoot) {
  const QByteArray info =
      "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
      "27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "80 27 8:17 / /media/singer/My\\040Disk rw,nosuid - vfat /dev/sdb1 rw\n"
      "\n";
  EXPECT_EQ(MountTable::ParseMountInfo(info), (QStringList{"/proc", "/", "/media/singer/My Disk"}));
  const QStringList system = MountTable::MountPoints();
  EXPECT_TRUE(system.contains("/"));
}

}  // namespace
