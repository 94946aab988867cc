#pragma once
// Tells whether the songs the export search found have their file, on a
// thread of its own: the window's thread hands it each song's album folder
// (as the album stores it) and file name in listing order and takes the
// answers in the same order as they come, so that a share or a disk that
// stops answering holds that thread, never the window. A song is there when
// its album folder is (as chkPath finds it) and the folder holds the file, as
// FolderFileIndex answers (each folder read once, names found as
// fso().FileExists finds them).
//
// Nothing waits for the thread: when the checks are dropped before the
// thread is done (a search stopped, the window closed), it ends by itself
// after the file it is looking at. Where no thread can be started, the
// checks run on the caller's thread when it takes the answers.
#include <QString>
#include <memory>
#include <vector>

namespace manager {

class ExportFileChecks {
 public:
  ExportFileChecks();
  ~ExportFileChecks();
  ExportFileChecks(const ExportFileChecks&) = delete;
  ExportFileChecks& operator=(const ExportFileChecks&) = delete;

  // Asks whether the album folder `stored` holds the file `name` (false
  // when either is empty or blank).
  void Ask(const QString& stored, const QString& name);
  // The album folder as a song's path begins with it: chkPath's answer for
  // a folder that is there.
  static QString FolderOf(const QString& stored);
  // The answers (1: the file is there) come since the last call, in the order
  // asked. When none is ready but some are still asked, waits for one at most
  // waitMs. A failure of a check is thrown here, after the answers before it.
  std::vector<char> Answers(int waitMs);
  // Asked and not yet taken.
  int Outstanding() const { return outstanding_; }

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  bool aside_ = false;  // a thread answers
  int outstanding_ = 0;
};

}  // namespace manager
