#pragma once
// A library file's state as far as a change to it shows: SQLite's change
// counter, which every commit of any program moves (in rollback-journal
// mode), and the page count, both from the file's header as SQLite's own
// file handle reads it, with the file's device, inode, size, modification
// and change times (which a journal rolled back, a file copied over it, or
// a write that leaves the counter as it was, still move).
#include <cstdint>
#include <optional>

namespace platform::db {

class Connection;

struct LibraryFileState {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;
  std::uint32_t changeCounter = 0, pages = 0;
  bool operator==(const LibraryFileState&) const = default;

  // The state of the library `db` has open, read under a short read
  // transaction of its own, so that no commit lands while it is read. Only
  // outside a transaction of the caller's. None for a library in
  // write-ahead-log mode (its commits lie beside the file and its counter
  // does not move with them), a database in memory, a file that cannot be
  // read, and wherever the state proves nothing: a file on a file system
  // that does not move its times with every change (FileSystemKind), or
  // whose times lie within the system clock's grain of this read
  // (FolderStamp::SettledTime: a write within that grain may leave them as
  // they are, and a program in SQLite's exclusive locking mode moves the
  // counter once for many commits).
  static std::optional<LibraryFileState> Of(Connection& db);
  // The same within the caller's own transaction, which holds SQLite's lock
  // (BEGIN IMMEDIATE: no other program commits until it ends).
  static std::optional<LibraryFileState> WithinTransaction(Connection& db);

  // Whether `after` is `before` moved by exactly one commit: the same file,
  // its counter one further. What a program's own commit shows when no other
  // program committed between the two looks.
  static bool OneCommitApart(const LibraryFileState& before, const LibraryFileState& after);
};

}  // namespace platform::db
