#pragma once
// Kill tests: run an operation in a child process and kill it (SIGKILL) at a
// chosen moment, so that the parent can check what a kill leaves on disk; or
// stop it there (SIGSTOP), so that the parent can check what another run does
// while the child is in the middle of its work.
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

struct sqlite3;

namespace platform {
class FaultyFileSystem;
}

namespace tunora::test {

// Runs body in a forked child (which then exits); true when the child died of
// SIGKILL. Close every database connection before: a child must not inherit
// SQLite's locks of open files.
bool KilledInChild(const std::function<void()>& body);

// In this process from now on: SQLite's file layer kills the process at the
// n-th write (counting from 1) into a file whose path matches the regular
// expression ("/karaoke\\.mdb$", "-journal$"...), before the write happens.
// For the child of KilledInChild only.
void KillAtSqliteWrite(const QString& pathPattern, int n);
// In this process from now on: the shared file layer (platform::fso) kills
// the process when the operation ("SyncFile", "SyncFolder", "LinkFile"...)
// comes for a path ending in pathEnd, before it happens. For the child of
// KilledInChild only.
void KillAtFileStep(const QString& operation, const QString& pathEnd);
// Gives the connection an SQL function kill_now() that kills the process: a
// trigger of a child's own connection calls it where the child must die.
void AddKillNowFunction(sqlite3* db);
// As KillAtSqliteWrite, but that one write fails as on a failing disk
// (SQLITE_IOERR_WRITE) and the process goes on. For a child only.
void FailAtSqliteWrite(const QString& pathPattern, int n);
// As KillAtSqliteWrite, but the process stops (SIGSTOP) there: for the child
// of PausedChild only.
void PauseAtSqliteWrite(const QString& pathPattern, int n);

// While it lives, onStep(what, path) is called at each step of this
// process's file work, on the thread doing it: each operation of the shared
// file layer (platform::fso; what is "file layer"), and in SQLite's file
// layer, for files whose path matches pathPattern, the first write into a
// file since it was opened or last synced ("write"), each "sync",
// "truncate" and "delete", and with readLocks each shared lock about to be
// taken ("read lock": a connection begins to read). onStep may start other processes; it must not use
// SQLite or the file layer itself.
class FileStepWatch {
 public:
  FileStepWatch(const QString& pathPattern, std::function<void(const QString& what, const QString& path)> onStep,
                bool readLocks = false);
  ~FileStepWatch();
  FileStepWatch(const FileStepWatch&) = delete;
  FileStepWatch& operator=(const FileStepWatch&) = delete;

 private:
  std::unique_ptr<platform::FaultyFileSystem> files_;
};

// Runs body in a forked child until the child stops itself (SIGSTOP): it then
// stays stopped in the middle of its work, holding its files and locks, while
// the parent goes on. The child is killed and reaped when the object goes.
// Close every database connection before, as for KilledInChild.
class PausedChild {
 public:
  explicit PausedChild(const std::function<void()>& body);
  ~PausedChild();
  PausedChild(const PausedChild&) = delete;
  PausedChild& operator=(const PausedChild&) = delete;

  // True when the child stopped (false when it ended before).
  bool paused() const { return paused_; }
  // Lets the child go on; true when its body then ran to the end without
  // throwing.
  bool Resume();

 private:
  pid_t pid_ = -1;
  bool paused_ = false;
};

}  // namespace tunora::test
