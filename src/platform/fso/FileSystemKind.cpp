#include "platform/fso/FileSystemKind.h"

#include <sys/statfs.h>

namespace platform {

namespace {

// The kinds trusted; every other kind is not.
constexpr unsigned long kTrusted[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0xF2F52010,  // f2fs
    0x2FC12FC1,  // zfs
    0x01021994,  // tmpfs
};

}  // namespace

bool FileSystemKind::MovesTimesOnEveryChange(unsigned long fileSystemType) {
  for (const unsigned long kind : kTrusted)
    if (kind == fileSystemType) return true;
  return false;
}

bool FileSystemKind::MovesTimesOnEveryChangeAt(const char* path) {
  struct statfs info;
  if (::statfs(path, &info) != 0) return false;
  return MovesTimesOnEveryChange(static_cast<unsigned long>(info.f_type));
}

}  // namespace platform
