#pragma once
// Play counts that wait for the library's write lock, so that a play the host
// sang is counted however long another program holds the lock, and the
// window that counted it never waits.
//
// Count only hands the count on: a thread of its own with a connection of
// its own writes the counts one after the other, in the order played, each
// committed on its own, waiting as long as another program holds the lock.
// The caller's thread (the player's window) never waits on a read, a lock or
// a commit of the library. The thread is named "tunora-counts".
//
// At the program's end Finish waits a bounded time for the kept counts; the
// ones still unwritten then are named in log.txt (song codes) and not
// counted. A failure other than the lock (a read-only library, a song whose
// count is empty) is logged in log.txt under clsSong.saveDataVote, and that
// count dropped.
//
// Each count is a transaction of its own; whatever keeps a copy of what the
// library holds (the player's song list) may watch the counts' commits and
// so tell that a change of the library file was only a count.
#include <QString>
#include <functional>

#include "platform/db/LibraryFileState.h"

namespace platform::db {
class Connection;
}

namespace library {

class PlayCountQueue {
 public:
  // Adds one play to the song's count in the library `db` has open: kept for
  // the writer thread, which writes it in turn. Only when no thread can be
  // started (or `db` is not open) is the count written on the caller's
  // thread, waiting as the connection waits; its failures then throw (the
  // caller's guard logs them).
  static void Count(platform::db::Connection& db, const QString& songId);
  // Counts kept and not yet written.
  static int Pending();
  // Waits until every kept count is written, at most `ms`; true when none is left.
  static bool WaitWritten(int ms);
  // The program's end: WaitWritten(ms), then the writer stops (a write under
  // way ends as soon as SQLite lets go). Returns how many counts were left
  // unwritten; they are named in log.txt.
  static int Finish(int ms);

  // Told, on the writer's thread, of every count it committed while no
  // other program committed: the library's state just before the count and
  // after its commit, one commit apart, read once the clock's grain of the
  // commit has passed with nothing else writing the file meanwhile (the
  // writer waits for that, unless another count is waiting or the writer is
  // told to stop: that count is not told). Counts that cannot be proven so
  // are not told. One watch at a time; an empty one ends it.
  using CommitWatch = std::function<void(const QString& library, const platform::db::LibraryFileState& before,
                                         const platform::db::LibraryFileState& after)>;
  static void WatchCommits(CommitWatch watch);
  // For tests: called on the writer's thread right after each count's
  // commit, before the library's state is looked at again (another
  // program's commit landing there). Empty: none.
  static void AfterCommitForTests(std::function<void()> call);
};

}  // namespace library
