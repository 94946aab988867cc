#pragma once
// The export run's file work, off the window's thread: the job folder made
// when missing and cleared of the hidden copies killed runs left, then each
// row's song copied whole under a hidden name and named a group at a time
// after one flush of the disk (CopyGroup), which also takes the names of the
// group before to the disk; the job folder is synced once, after the last
// group. A few threads copy songs side by side, each into a group of its
// own; one more names the groups they hand over while the copies go on, so
// that the flush and the renames of one group cost the run nothing but the
// last group's.
//
// The window hands over the rows and takes, in row order, what became of
// each (Take), waiting at most a few milliseconds at a time: a disk or a
// share that stops answering holds these threads, never the window. Nothing
// waits for them: when the run is stopped or dropped (the window closed),
// each thread ends by itself after the file it is at; copies whole by then
// keep their names, the one cut short is removed, and a copy held by a file
// that never answers stays hidden, for the next run to clear. Where no
// thread can be started, the work runs on the caller's thread within Take.
#include <QString>
#include <memory>
#include <vector>

namespace manager {

// One row of the run: the song's file ("" when the library does not hold
// the song, or its album has no folder) and its target in the job folder.
struct ExportCopyRow {
  QString source;
  QString target;
};

class ExportCopyRun {
 public:
  // What became of one row: copied (named, or waiting in a group for its
  // name), or not copied, with why when known ("" otherwise).
  struct RowOutcome {
    int row = 0;
    bool copied = false;
    QString why;
  };
  struct Progress {
    std::vector<RowOutcome> rows;  // since the last Take, in row order
    bool ready = false;            // the job folder is there and cleared
    bool finished = false;         // every thread has ended its work
    // The failure that ended the run (0: none), raised again by the window;
    // setupFailed when the job folder could not be made.
    long failureNumber = 0;
    QString failureDescription;
    bool setupFailed = false;
  };

  // Starts making and clearing the job folder ("<export>/<job>/").
  explicit ExportCopyRun(const QString& jobFolder);
  // Stops the run without waiting for it.
  ~ExportCopyRun();
  ExportCopyRun(const ExportCopyRun&) = delete;
  ExportCopyRun& operator=(const ExportCopyRun&) = delete;

  // The next rows to copy (of `total` in all), once the job folder is
  // ready: the copies begin with the first rows given while the window
  // looks the next ones up. Where no thread copies, every row is given
  // before the first Take that copies.
  void Copy(std::vector<ExportCopyRow> rows, int total);
  // What happened since the last call; waits at most waitMs for the run to
  // finish when it has not.
  Progress Take(int waitMs);
  // Holds every copy where it stands (between songs, or before the last
  // chunk of the song it is at) until Resume or Stop.
  void Pause();
  void Resume();
  // Ends the run: no song is begun any more, the one being copied is
  // dropped, the songs copied whole take their names.
  void Stop();
  // Songs copied whole so far.
  int Copied() const;

  // Waits at most waitMs for every run of the process, stopped and dropped
  // ones included, to end: its songs copied whole named. False when one has
  // not (a disk or a share that stopped answering holds it). The program's
  // end asks it, so that no copy made whole is left under its hidden name.
  static bool WaitForEveryRun(int waitMs);

 private:
  struct Shared;
  struct Copier;
  std::shared_ptr<Shared> shared_;
};

}  // namespace manager
