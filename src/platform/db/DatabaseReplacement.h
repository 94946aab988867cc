#pragma once
// Replaces the content of a database file that other programs may share.
//
// Taking the replacement takes the file's lock exclusively without waiting:
// it fails while any connection (this process's or another program's) has
// the file open. The new content goes into the existing file through
// SQLite's backup API, so the file is never renamed over or byte-copied
// while it may be in use, and a failure leaves the old content whole; only
// where no program at all has the file open (a write lease shows it) may a
// new file of ours take its name instead.
#include <QString>
#include <QtGlobal>

#include "platform/db/DatabaseLock.h"

namespace platform::db {

class DatabaseReplacement {
 public:
  // Rolls back the journal of a write killed half-way, if any, so that the
  // file reads as its last complete content, and removes the new files
  // (".<name>.XXXXXX") that replacements killed before their rename left.
  // Raises err::DbFail ("... is in use by another program") when the lock
  // cannot be had, err::PermissionDenied when this user cannot write the
  // file or make files beside it (FileSystem::WhyCannotWrite: "<file> is
  // read-only", "... is on a read-only disk", "... belongs to another
  // user...", CannotWriteText): a database that takes no writes is never
  // replaced, nor called one in use.
  explicit DatabaseReplacement(const QString& databaseFile);
  ~DatabaseReplacement() = default;
  DatabaseReplacement(const DatabaseReplacement&) = delete;
  DatabaseReplacement& operator=(const DatabaseReplacement&) = delete;

  // Removes what an earlier replacement killed half-way left: a copy file of
  // its own (copyFile, with its journal). Only this replacement can own such
  // a file while it holds the lock.
  void RemoveLeftovers(const QString& copyFile);
  // Writes a compacted copy of the database to copyFile (VACUUM INTO);
  // fails when copyFile already exists, or when another program changed the
  // database while it was being copied.
  void CompactInto(const QString& copyFile);
  // ReplaceWith(copyFile) for the copy CompactInto wrote (moved into the
  // database's place where no program has the file open), refused (the
  // database left as it is) when a program that ignores the lock file has
  // changed the database since the copy was taken: the write-back would undo
  // that change. The change counter is compared while our handle holds the
  // database's write lock, so no commit can land between the check and the
  // copy; a program still writing is waited for as a connection would.
  void WriteBackCompacted(const QString& copyFile);
  // Writes the content of the database sourceFile into the locked file. A
  // source that is not whole is refused first. A target that is damaged or
  // no database at all (the case a restore is for) is replaced by a new file
  // moved into its place, which the lock makes safe.
  void ReplaceWith(const QString& sourceFile);

  // Gives newFile (a whole database in the same folder that this program
  // wrote and nobody else knows) the database's name, the old file keeping
  // its content under keepAs (a second name, nothing copied), at a moment
  // when no program at all has the database open (FileLease), with the old
  // file's owner and permissions; newFile's bytes go to the disk before it
  // takes the name. False, with nothing changed, where that cannot be had:
  // the file is open elsewhere, it is not a plain file with a single name,
  // a journal lies beside it, or the file system (or this user) allows no
  // lease, hard link or owner; the caller then keeps and copies as before.
  // A kill between the two names leaves keepAs a second name of the
  // database itself (see IsSameFile). Raises when newFile cannot be synced.
  bool MoveIntoPlace(const QString& newFile, const QString& keepAs);
  // Whether path names the database file itself (a second name of it).
  bool IsSameFile(const QString& path) const;

  const QString& DatabaseFile() const { return file_; }

 private:
  // ReplaceWith; with an expected change counter (>= 0) refused when the
  // database's counter, read under its write lock, is another.
  void Replace(const QString& sourceFile, qint64 expectedCounter);
  // MoveIntoPlace, keeping nothing where keepAs is empty; with an expected
  // change counter (>= 0) refused when the database's counter, read under
  // the lease, is another.
  bool MoveOver(const QString& newFile, const QString& keepAs, qint64 expectedCounter);

  QString file_;
  DatabaseLock lock_;
  // The database's change counter when CompactInto copied it; -1 before.
  qint64 compactedCounter_ = -1;
};

}  // namespace platform::db
