#pragma once
// The overlay's song list read on a thread of its own, begun as soon as the
// player has connected to its library, so that the full-screen window opens
// without waiting for every song of a large library to be read. The overlay
// takes the list once it is read; a search that comes sooner waits for it,
// so that every search runs on the whole list.
#include <QString>

namespace player {

class TvSongIndex;

class TvSongIndexLoad {
 public:
  // Begins reading the list of the database file `file` on a connection of
  // its own (a read begun before and not taken is waited for and dropped).
  static void Start(const QString& file);
  // Whether a read of this file was begun and not taken yet.
  static bool Begun(const QString& file);
  // Whether that read has ended.
  static bool Ready();
  // Whether a read begun has not ended (whoever took it or not): a program
  // that ends meanwhile ends without waiting for it.
  static bool StillReading();
  // Whether the read in flight waits for another program that holds the
  // library (it reads the list whole once that program lets go).
  static bool HeldByAnotherProgram();
  // Moves the list read into `into`, waiting for the read to end. A failure
  // of the read is logged as the overlay's load logs it, leaving the list
  // empty. False when no read of this file was begun (nothing changed).
  static bool Take(const QString& file, TvSongIndex& into);
  // For tests and benchmarks of the window while a list is read: with hold
  // on, every read keeps going until hold is switched off again.
  static void HoldReads(bool hold);
};

}  // namespace player
