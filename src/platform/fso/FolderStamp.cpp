/*
 * Builds a stamp of a folder's device, inode, modification and change times from its stat, and
 * tells whether those times are old enough to rely on, judged by the coarse real-time clock plus
 * an offset tests can set.
 */
#include "platform/fso/FolderStamp.h"

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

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
  // With a parent descriptor and a name the entry is looked up relative to it, else `path` is
  // used; either way links are followed.
  const int result = parent >= 0 && name ? ::fstatat(parent, name, &info, 0) : ::stat(path, &info);
  if (result != 0) return std::nullopt;
  return StampOfStat(info);
}

bool FolderStamp::SettledTime(std::int64_t seconds) {
  // The clock the system stamps files with.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const std::int64_t nowSeconds = std::int64_t(now.tv_sec) + clockAhead.load(std::memory_order_relaxed);
  // A time counts as settled only once it lies more than kGrainSeconds behind now, in whole
  // seconds; a positive test offset moves now forward.
  return seconds + kGrainSeconds < nowSeconds;
}

bool FolderStamp::Settled() const { return SettledTime(modifiedSeconds) && SettledTime(changedSeconds); }

void FolderStamp::SetClockAheadForTests(std::int64_t seconds) { clockAhead.store(seconds, std::memory_order_relaxed); }

}  // namespace platform
