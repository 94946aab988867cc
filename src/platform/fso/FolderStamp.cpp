#include "platform/fso/FolderStamp.h"

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace platform {

namespace {

std::atomic<std::int64_t> clockAhead{0};

std::optional<FolderStamp> StampOfStat(const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) return std::nullopt;
  FolderStamp stamp;
  stamp.device = std::uint64_t(info.st_dev);
  stamp.inode = std::uint64_t(info.st_ino);
  stamp.modifiedSeconds = info.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
  stamp.changedSeconds = info.st_ctim.tv_sec;
  stamp.changedNanoseconds = info.st_ctim.tv_nsec;
  return stamp;
}

}  // namespace

std::optional<FolderStamp> FolderStamp::OfDescriptor(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return StampOfStat(info);
}

std::optional<FolderStamp> FolderStamp::OfPath(const char* path, int parent, const char* name) {
  struct stat info;
  const int result = parent >= 0 && name ? ::fstatat(parent, name, &info, 0) : ::stat(path, &info);
  if (result != 0) return std::nullopt;
  return StampOfStat(info);
}

bool FolderStamp::SettledTime(std::int64_t seconds) {
  // The clock the system stamps files with.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const std::int64_t nowSeconds = std::int64_t(now.tv_sec) + clockAhead.load(std::memory_order_relaxed);
  return seconds + kGrainSeconds < nowSeconds;
}

bool FolderStamp::Settled() const { return SettledTime(modifiedSeconds) && SettledTime(changedSeconds); }

bool FolderStamp::KeptOnEveryChange(const char* path) {
  struct statfs info;
  if (::statfs(path, &info) != 0) return false;
  return KeptOnEveryChange(static_cast<unsigned long>(info.f_type));
}

bool FolderStamp::KeptOnEveryChange(unsigned long fileSystemType) {
  // The magic numbers of <linux/magic.h> and the file systems' own headers.
  switch (fileSystemType) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlayfs
      return true;
    default:
      return false;
  }
}

void FolderStamp::SetClockAheadForTests(std::int64_t seconds) { clockAhead.store(seconds, std::memory_order_relaxed); }

}  // namespace platform
