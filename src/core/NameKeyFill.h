#pragma once
// The title keys a library lacks (song.nameSortKey NULL: a library made by
// an earlier version or another tool, titles changed elsewhere) filled on a
// thread of its own with a connection of its own, a few hundred or thousand
// songs per short transaction, so that the windows, the play-count writes
// and other programs never wait on it longer than one such transaction; the
// title index, when the fill had to build it, is one statement of its own
// (about half a second at 200,000 songs). Until every key and the index are
// there the searches sort by the THAI collation (the same order). A fill
// that is stopped or killed leaves the library whole (each step is one
// transaction, every key right or NULL) and the next start goes on where it
// ended, the title index made if it is missing.
#include <QString>

namespace core::schema {

class NameKeyFill {
 public:
  // Songs per transaction, unless set otherwise (SetSongsPerStep: tests
  // that need many steps of a small library). A step of a few keys missing
  // writes each song's key into the title index at its own place, a page of
  // the index each: the step's pages are held in the fill's page cache
  // (kCachePages) until it commits, memory the player holds while the fill
  // runs beside its start. With many keys missing the fill drops the title
  // index, walks the songs in table order and builds the index once at the
  // end: a step of the walk covers kWalkStepRows times as many songs, whose
  // keys land on neighbouring pages of the table (some 16 songs a page).
  static constexpr int kSongsPerStep = 500;
  static constexpr int kWalkStepRows = 4;
  static constexpr int kCachePages = 3 * kSongsPerStep / 2;
  // The walk's steps need far fewer pages, and the index build's sort keeps
  // in memory as many bytes as the page cache may hold (1 MB at the least):
  // both run with the smaller cache.
  static constexpr int kWalkCachePages = 250;
  static void SetSongsPerStep(int songs);
  static int SongsPerStep();
  // Songs per step of the walk in table order.
  static int SongsPerWalkStep() { return kWalkStepRows * SongsPerStep(); }

  // Begins filling the missing keys of the database file `file` unless a
  // fill of it is running. A read-only file, or a thread the system refuses,
  // fills nothing (the searches keep their slower order).
  static void Start(const QString& file);
  // Whether a fill is running.
  static bool Running();
  // Waits until the running fill has ended (all filled, or given up).
  static void Wait();
  // Ends the running fill after its current step and waits for it.
  static void Stop();
};

}  // namespace core::schema
