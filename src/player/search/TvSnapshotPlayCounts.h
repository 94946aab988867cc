#pragma once
// The player's own play counts, which leave the kept song list as it was.
//
// Every song played commits its count to the library, and so moves the
// state a kept list (TvSongListSnapshot) answers from: after an evening of
// songs the next start would read the whole library again for a column the
// list does not hold. When PlayCountQueue tells that a count changed one
// row and was the only commit between two looks at the library (both under
// SQLite's lock), and
// the first look is the state the list stands for, the state after it is
// written beside the snapshot, in "songlist-<hash>.counted": the snapshot's
// own state and the state the counts left. A start that finds the library in
// that state takes the list as if it had not moved. Any other commit, by any
// program, between the list's state and a count breaks the chain for good:
// the next start reads in full and keeps the list anew.
//
// The file is written whole under a hidden name and then named; a file cut
// short or garbled fails its sum and costs one full read.
#include <QString>

#include "platform/db/LibraryFileState.h"

namespace player {

class TvSnapshotPlayCounts {
 public:
  using State = platform::db::LibraryFileState;

  // The snapshot `snapshotFile` of `library`, kept at `kept`, stands for the
  // library at `now` (`kept` itself, or where counts moved it): later counts
  // this program commits are followed from there. Any file the snapshot
  // had beside it that says otherwise goes.
  static void Follow(const QString& library, const QString& snapshotFile, const State& kept, const State& now);
  // Whether the file beside `snapshotFile` tells that counts alone moved
  // `library` from the snapshot's state `kept` to `now`.
  static bool MovedOnlyByCounts(const QString& library, const QString& snapshotFile, const State& kept,
                                const State& now);
  // The file beside a snapshot.
  static QString FileBeside(const QString& snapshotFile);

 private:
  static void NoteCount(const QString& library, const State& before, const State& after);
  static void Write(const QString& library, const QString& snapshotFile, const State& kept, const State& now);
};

}  // namespace player
