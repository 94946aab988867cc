#pragma once
// The one table of file-system kinds: which kinds a kept copy of what a file
// or a folder held may be trusted on, because they move a file's and a
// folder's times with every change made to it as seen through that mount,
// and answer a look with them at once.
//
// Those are the system's own local file systems (ext2/3/4, xfs, btrfs, f2fs,
// zfs, tmpfs). Not overlayfs: a change in its lower layer moves nothing the
// mount shows. Not FAT, exFAT or NTFS, whatever driver: their sticks are
// written by other computers, exFAT's change time is its modification time
// (set back by any copy), and the FUSE drivers here keep a folder's times
// when a file goes. Not FUSE file systems or network shares, which may answer
// with times they cached.
namespace platform {

class FileSystemKind {
 public:
  // By statfs's f_type (<linux/magic.h> and the file systems' own headers).
  static bool MovesTimesOnEveryChange(unsigned long fileSystemType);
  // Of the file system holding `path` (asked of the system); false when it
  // cannot say.
  static bool MovesTimesOnEveryChangeAt(const char* path);
};

}  // namespace platform
