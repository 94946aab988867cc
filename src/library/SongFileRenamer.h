#pragma once
// The bulk renaming of song files: every song's file gets the name
// "artist-title.ext" and its row the new name. The file gets its new name
// beside the old one (a hard link), the row follows, then the old name goes,
// so that a run killed at any moment leaves every row naming an existing
// file; where the file system has no hard links the file is moved and the row
// follows. A rerun finishes what a stopped run left: a file that already bears
// its new name (in any letter case of the row's) only gets its row, an old
// name left beside the new one goes. When the row cannot be written the file
// keeps its old name. A name that is already taken is never overwritten or deleted: that
// song is skipped and reported. The window that shows the progress is behind
// RenameProgress, so the run can be tested without it.
#include <QString>
#include <QStringList>

namespace core {
class BusyLoop;
}

namespace library {

class clsSong;

class RenameProgress {
 public:
  virtual ~RenameProgress() = default;
  virtual void Begin(int total) = 0;
  virtual void Step(int processed, int renamed, int total) = 0;
};

struct RenameOutcome {
  bool anySong = false;    // the library holds at least one song
  int total = 0;           // songs of the library
  int processed = 0;
  int renamed = 0;         // files that really got their new name
  QStringList clashes;     // old paths skipped because the new name was taken
  bool stopped = false;    // a file or database step failed (logged) and ended the run
  bool closed = false;     // the window was closed: the run ended after `processed` songs
  // Why album folders where files would get their new names take no new
  // name (a read-only disk, a folder this user may not write), in Thai and
  // one per folder. Asked before any file is touched: when there is any,
  // nothing is renamed.
  QStringList refusals;
};

// "artist-title.ext" as a safe file name: no path separators, no "..", no
// control characters nor the characters other systems refuse (\ / : * ? " < > |),
// the full extension of oldName kept, at most 255 bytes in UTF-8.
QString SafeSongFileName(const QString& artist, const QString& title, const QString& oldName);

// Yields to the message loop before each song: through `busy` when given
// (a close of its window ends the run there), else plainly.
RenameOutcome RenameSongFiles(clsSong& songs, RenameProgress* progress, core::BusyLoop* busy = nullptr);

}  // namespace library
