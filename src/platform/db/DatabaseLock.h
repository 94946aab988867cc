#pragma once
// The advisory lock that tells programs sharing one database file about each
// other: an flock on "<database>.lock" beside the file.
//
// Every open Connection holds it shared. Whatever replaces the database's
// content (compaction, restore, upgrade) takes it exclusively without
// waiting, so it fails at once while another connection, in this process or
// in another program, still has the file open. The last holder to let go
// removes the lock file, so none stays beside a database (or a copy of one)
// that nobody has open. The lock file is named in the letters the disk keeps
// the database in (pathcase::AsOnDisk), so that every program locks one file
// whatever letters it was given.
#include <QByteArray>
#include <QString>

namespace platform::db {

// "<database>.lock"
QString LockFilePath(const QString& databaseFile);

class DatabaseLock {
 public:
  DatabaseLock() = default;
  ~DatabaseLock();
  DatabaseLock(DatabaseLock&& other) noexcept;
  DatabaseLock& operator=(DatabaseLock&& other) noexcept;
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  // Shared, waiting up to waitMs while a replacement holds the file. Returns
  // false when the wait ran out. A lock file this user may only read locks
  // all the same; when it cannot be created at all (a read-only folder), the
  // lock is skipped and true is returned.
  bool LockShared(const QString& databaseFile, int waitMs);
  // Exclusive, never waiting: false when any other holder has the file.
  // A lock file that cannot be created is a failure here.
  bool LockExclusive(const QString& databaseFile);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

  // For a program that ends without waiting for its threads (one a share
  // that stopped answering holds in the kernel keeps its files open until
  // the share answers): every lock it holds is let go now, and a lock file
  // it was the last to hold removed, so that the ended program holds the
  // library no longer.
  static void LetGoOfAllAtEnd();

 private:
  int fd_ = -1;
  QByteArray path_;  // the lock file, as it was locked
};

}  // namespace platform::db
