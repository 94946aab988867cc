#pragma once
// Play counts that wait for the library's write lock, so that a play the host
// sang is counted however long another program holds the lock, and the
// window that counted it never waits.
//
// Count tries the write at once without waiting; when another program holds
// the lock, the count is kept, in the order played, and a thread of its own
// with a connection of its own writes the kept counts one after the other as
// soon as the lock is free, waiting as long as it takes. While counts are
// kept, a new count joins them (never overtakes them). The thread is named
// "tunora-counts".
//
// At the program's end Finish waits a bounded time for the kept counts; the
// ones still unwritten then are named in log.txt (song codes) and not
// counted. A failure other than the lock (a read-only library, a song whose
// count is empty) is logged as the direct write logs it, and that count
// dropped.
#include <QString>

namespace platform::db {
class Connection;
}

namespace library {

class PlayCountQueue {
 public:
  // Adds one play to the song's count in the library `db` has open: written
  // now, or kept for the writer thread. Failures other than the lock throw
  // (the caller's guard logs them); so does the lock when no thread can be
  // started: the count is then written on the caller's thread, waiting as
  // the connection waits.
  static void Count(platform::db::Connection& db, const QString& songId);
  // Counts kept and not yet written.
  static int Pending();
  // Waits until every kept count is written, at most `ms`; true when none is left.
  static bool WaitWritten(int ms);
  // The program's end: WaitWritten(ms), then the writer stops (a write under
  // way ends as soon as SQLite lets go). Returns how many counts were left
  // unwritten; they are named in log.txt.
  static int Finish(int ms);
};

}  // namespace library
