// The drive part of a path against an injected mount table, and the mount
// table read from mountinfo text.
#include <gtest/gtest.h>

#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"

using platform::FileSystem;
using platform::MountTable;

namespace {

const QStringList kMounted{"/", "/home", "/media/singer/OLD", "/srv/music", "/mnt", "/mnt/data"};

class DriveNameTest : public ::testing::Test {
 protected:
  void SetUp() override { MountTable::Inject(kMounted); }
  void TearDown() override { MountTable::Inject(std::nullopt); }
};

TEST_F(DriveNameTest, TableOfPaths) {
  struct Case {
    const char* path;
    const char* drive;
    QStringList mounted = kMounted;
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
      {"/mnt/backup/Pop", "/mnt"},  // the mounted /mnt covers it: no folder below is guessed
      {"/mnt", "/mnt"},
      {"/media/cdrom0/Songs/Pop", "/media/cdrom0", {"/", "/media/cdrom0"}},
      {"/media/usb0/Karaoke/Vol1", "/media/usb0", {"/", "/media/usb0"}},
      {"/media/singer/KARAOKE/Vol1", "/media/singer/KARAOKE", {"/", "/media/singer/KARAOKE"}},
      {"/mnt/Songs/Pop", "/mnt", {"/", "/mnt"}},
      // Where only "/" covers the path, the folder of a removable disk that
      // is not mounted counts as its drive.
      {"/media/cdrom0/Songs/Pop", "/media/cdrom0", {"/"}},
      {"/media/usb1", "/media/usb1", {"/"}},
      {"/media/floppy/a.mp3", "/media/floppy", {"/"}},
      {"/media/singer/KARAOKE/Vol1", "/media/singer/KARAOKE", {"/"}},
      {"/media/singer/GONE", "/media/singer/GONE"},
      {"/media/singer", "/"},
      {"/run/media/singer/KARAOKE/Vol1", "/run/media/singer/KARAOKE", {"/"}},
      {"/run/media/singer", "/"},
      {"/mnt/disk2/Songs", "/mnt/disk2", {"/"}},
      {"/home/singer/Songs", "/", {"/"}},
      {"/srv/k/Pop", "/"},
      {"/", "/"},
      // No drive part.
      {"Songs/Pop", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    MountTable::Inject(c.mounted);
    EXPECT_EQ(FileSystem::GetDriveName(QString::fromUtf8(c.path)), QString::fromUtf8(c.drive))
        << c.path << " with " << c.mounted.join(", ").toStdString();
  }
}

// Roots are "/", mount points and Windows drives: the folder of a disk that is
// not mounted, or an ordinary folder under /mnt, is none.
TEST_F(DriveNameTest, DriveRootsAreMountPointsAndSlash) {
  for (const char* root : {"/", "/home", "/home/", "/srv/music", "/media/singer/OLD", "/mnt", "/mnt/data/",
                           "E:", "E:\\", "\\\\server\\share"})
    EXPECT_TRUE(platform::IsDriveRoot(QString::fromUtf8(root))) << root;
  for (const char* folder : {"/home/singer", "/srv/music/Pop", "/media/singer", "/media/singer/GONE/", "/mnt/backup",
                             "E:\\Music\\Pop", "Songs", ""})
    EXPECT_FALSE(platform::IsDriveRoot(QString::fromUtf8(folder))) << folder;
  MountTable::Inject(QStringList{"/"});
  for (const char* folder : {"/media/cdrom0", "/mnt/Songs", "/mnt"})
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
