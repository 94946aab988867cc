// Which file systems a file's and a folder's times are trusted on: only the
// system's own local ones, which move them on every change as seen through
// that mount. An overlay (whose lower layer changes unseen), a FUSE driver, a
// network share and a stick other computers write are read afresh at every
// start, whatever their times say.
#include <gtest/gtest.h>

#include "platform/fso/FileSystemKind.h"

namespace {

TEST(FileSystemKind, OnlyTheSystemsOwnFileSystemsKeepTimes) {
  const struct {
    const char* name;
    unsigned long type;  // statfs's f_type
    bool trusted;
  } cases[] = {
      {"ext4", 0xEF53, true},       {"xfs", 0x58465342, true},     {"btrfs", 0x9123683E, true},
      {"f2fs", 0xF2F52010, true},   {"zfs", 0x2FC12FC1, true},     {"tmpfs", 0x01021994, true},
      {"overlayfs", 0x794C7630, false},
      {"vfat", 0x4D44, false},      {"exfat", 0x2011BAB0, false},  {"ntfs3", 0x7366746E, false},
      {"fuse", 0x65735546, false},  {"nfs", 0x6969, false},        {"cifs", 0xFF534D42, false},
      {"smb2", 0xFE534D42, false},  {"9p", 0x01021997, false},     {"ceph", 0x00C36400, false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FileSystemKind::MovesTimesOnEveryChange(c.type), c.trusted) << c.name;
}

}  // namespace
