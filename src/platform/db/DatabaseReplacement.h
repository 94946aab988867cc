#pragma once
// Replaces or compacts the content of a database file that other programs
// may share.
//
// Taking the replacement takes the file's lock exclusively without waiting:
// it fails while any connection (this process's or another program's) that
// keeps to the lock file has the file open. Nothing proves that no other
// program has it open (one that ignores the lock file may open it at any
// moment), so the content of an existing database is only ever changed in
// the file itself, under SQLite's own locks: VACUUM for a compaction, the
// backup API for a new content. A program that writes meanwhile waits for
// the replacement or is seen by it, the file keeps its name, links, owner,
// permissions, ACL and extended attributes, and a failure leaves the old
// content whole. Only where the name holds no database (no file, or one
// that SQLite cannot read as a database) may a new file take the name.
#include <QDateTime>
#include <QString>

#include "platform/db/DatabaseLock.h"

namespace platform::db {

class DatabaseReplacement {
 public:
  // Rolls back the journal of a write killed half-way, if any, so that the
  // file reads as its last complete content, and removes the new files
  // (".<name>.XXXXXX") that replacements of a non-database killed before
  // their rename left. Raises err::DbFail ("... is in use by another
  // program") when the lock cannot be had, err::PermissionDenied when this
  // user cannot write the file or make files beside it
  // (FileSystem::WhyCannotWrite: "<file> is read-only", "... is on a
  // read-only disk", "... belongs to another user...", CannotWriteText): a
  // database that takes no writes is never replaced, nor called one in use.
  explicit DatabaseReplacement(const QString& databaseFile);
  ~DatabaseReplacement() = default;
  DatabaseReplacement(const DatabaseReplacement&) = delete;
  DatabaseReplacement& operator=(const DatabaseReplacement&) = delete;

  // Removes what an earlier compaction killed half-way may have left: a
  // copy file (copyFile, with its journal). Only this replacement can own
  // such a file while it holds the lock.
  void RemoveLeftovers(const QString& copyFile);
  // Compacts the database where it is (VACUUM through a handle of its own).
  // A program that ignores the lock file and writes meanwhile waits for the
  // compaction's write lock, as a connection would, or is waited for; its
  // commit is never undone.
  void Compact();
  // How far a source is checked before the database is touched.
  enum class Source {
    Unchecked,  // a file from elsewhere (a backup): read through and through first
    Built,      // one this program has just built through SQLite, reading every row of its own source
  };

  // Writes the content of the database sourceFile into the locked file. A
  // source that is not whole is refused first. A damaged database is
  // written over in place as well; only a file that is no database at all
  // (the case a restore is for) is replaced by a new file moved into its
  // place.
  void ReplaceWith(const QString& sourceFile);
  // ReplaceWith, the content it replaces kept first as a copy in folder
  // (KeepCopy's name, the file's owner, mode, ACL and extended attributes);
  // returns the kept copy's path. The copy is taken while this replacement
  // holds the file's write lock, which it keeps until the new content is
  // in: a commit of another program lands before the copy (and is kept) or
  // after the new content (and stays). Raises on any failure, with no copy
  // kept, unless the failed write left a damaged file other than it was
  // (SQLite gives a page that the file had only in part back whole): its
  // kept copy then stays, the only one of its bytes.
  QString ReplaceKeeping(const QString& sourceFile, Source kind, const QString& folder, const QString& prefix,
                         const QDateTime& now);

  const QString& DatabaseFile() const { return file_; }

 private:
  QString Replace(const QString& sourceFile, Source kind, const QString& folder, const QString& prefix,
                  const QDateTime& now);
  QString ReplaceFound(const QString& sourceFile, Source kind, const QString& folder, const QString& prefix,
                       const QDateTime& now);

  QString file_;
  DatabaseLock lock_;
};

}  // namespace platform::db
