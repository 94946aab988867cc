#pragma once
// What a folder's entries were when it was listed: the folder itself (its
// device and inode, so a folder put in its place or a disk mounted over it
// differs) and the times the system moves whenever an entry is added,
// removed or renamed in it. A caller that keeps what a listing answered
// asks for the stamp again later: the same stamp, the same entries.
//
// The system keeps these times at the grain of its clock (a few ms here,
// 2 s on FAT): a stamp taken within that grain of a change may match a
// later change too, so a stamp that is that recent is no proof (Settled).
#include <cstdint>
#include <optional>

namespace platform {

struct FolderStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;

  bool operator==(const FolderStamp&) const = default;
  // The stamp of an open folder; none when the system cannot say.
  static std::optional<FolderStamp> OfDescriptor(int fd);
  // The stamp of the folder at `path` (links followed) or of `name` under
  // the open folder `parent` (-1: path alone); none when it is not a folder
  // there or the system cannot say.
  static std::optional<FolderStamp> OfPath(const char* path, int parent = -1, const char* name = nullptr);
  // Whether both times lie more than kGrainSeconds before the system's
  // clock now: asked as the stamp is taken, a change after it then moves them.
  bool Settled() const;
  static constexpr std::int64_t kGrainSeconds = 3;
  // Whether a time the system stamped (seconds) lies more than kGrainSeconds
  // before its clock now: Settled for any file's times.
  static bool SettledTime(std::int64_t seconds);
  // For tests: Settled's clock runs this many seconds ahead of the system's.
  static void SetClockAheadForTests(std::int64_t seconds);
};

}  // namespace platform
