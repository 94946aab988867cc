#pragma once
// Another program on the library, one that ignores Tunora's lock file: the
// stock sqlite3 shell, started afresh for each commit as a script or a
// database browser would be, with the journal mode it asks for.
#include <QList>
#include <QString>
#include <sys/types.h>

namespace tunora::test {

class OtherProgram {
 public:
  // journalMode: "" keeps the file's own (the default rollback journal, or
  // WAL where the file is in WAL mode); "memory" asks for journal_mode=MEMORY.
  OtherProgram(const QString& library, const QString& journalMode);
  ~OtherProgram();
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // Starts a shell that commits sql on the library (waiting up to 30 s for
  // its locks) and returns once the shell has the library's file open, or
  // has ended. Uses neither SQLite nor the file layer in this process, so it
  // may run inside a step of either.
  void StartCommit(const QString& sql);

  struct Outcome {
    QString sql;
    bool committed = false;  // the shell was told the commit succeeded
    QString said;            // what it printed (errors included)
  };
  // Waits for every shell started and says how each commit went.
  QList<Outcome> Finish();

 private:
  struct Running {
    pid_t pid;
    QString sql;
    QString output;
  };
  bool HasLibraryOpen(pid_t pid) const;

  QString library_;
  QString journalMode_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  QList<Running> running_;
  int started_ = 0;
};

// The stock sqlite3 shell run once on the library with script, never waiting
// for another's lock (".timeout 0"): what it printed, its errors included
// ("database is locked" where a lock kept it out). Returns when it ended.
QString RunShellOnce(const QString& library, const QString& script);

// Who may do what with a file, as the system's tools show it: its mode, its
// ACL (getfacl) and its user extended attributes (getfattr). Empty when the
// tools are missing.
QString AccessOf(const QString& path);
// Runs a program (setfacl, setfattr...) and says whether it succeeded.
bool RunTool(const QString& program, const QStringList& arguments);

}  // namespace tunora::test
