#include "platform/db/DatabaseReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/HotJournal.h"
#include "platform/fso/FileLease.h"
#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"

namespace platform::db {
namespace {

// A raw handle for the replacement's own work: it must not take the shared
// lock that the replacement holds exclusively.
class RawHandle {
 public:
  RawHandle(const QString& path, int flags) {
    if (!(flags & SQLITE_OPEN_CREATE)) CheckDatabaseFile(path);
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) Fail(rc, path);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // Checks and copies read the title index, which sorts in Thai order.
    RegisterSqlFunctions(db_);
  }
  ~RawHandle() { sqlite3_close_v2(db_); }
  RawHandle(const RawHandle&) = delete;
  RawHandle& operator=(const RawHandle&) = delete;

  sqlite3* get() const { return db_; }

  [[noreturn]] void Fail(int rc, const QString& context) const {
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    RaiseSqlite(nullptr, rc, context + QStringLiteral(": ") + message);
  }

 private:
  sqlite3* db_ = nullptr;
};

// "ok" for a database that reads through and through, else what is wrong.
QString QuickCheck(const RawHandle& handle) {
  sqlite3_stmt* probe = nullptr;
  int rc = sqlite3_prepare_v2(handle.get(), "PRAGMA quick_check", -1, &probe, nullptr);
  QString verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(probe);
    if (rc == SQLITE_ROW) {
      verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(probe, 0)));
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(probe);
  if (rc != SQLITE_OK) handle.Fail(rc, QStringLiteral("quick_check"));
  return verdict;
}

// Whether the database file reads through and through; false for a damaged
// file, or one that is no database at all.
bool ReadsWhole(const QString& file) {
  try {
    // Read-write: a read-only handle cannot roll back a journal left beside it.
    RawHandle handle(file, SQLITE_OPEN_READWRITE);
    return QuickCheck(handle) == QLatin1String("ok");
  } catch (const BasicError&) {
    return false;
  }
}

// One step of a backup, repeated while a program that ignores the lock file
// holds a lock it needs, as a connection would wait for it.
int StepWaiting(sqlite3_backup* backup, int pages) {
  int rc;
  for (int waited = 0;; waited += 20) {
    rc = sqlite3_backup_step(backup, pages);
    if (rc == SQLITE_OK && pages < 0) continue;
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return rc;
    if (waited >= 5000) return rc;
    sqlite3_sleep(20);
  }
}

// Where the header keeps the file change counter (bytes 24-27, big-endian):
// every committed write of any program changes it.
constexpr qint64 kCounterOffset = 24;

qint64 CounterFromBytes(const unsigned char (&bytes)[4]) {
  return (qint64(bytes[0]) << 24) | (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) | qint64(bytes[3]);
}

// The change counter of the database header, read through the handle's own
// file while it holds its lock (a second descriptor of the file, once
// closed, would drop the locks SQLite holds on it). -1 when unreadable.
qint64 CounterThrough(const RawHandle& handle) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return -1;
  unsigned char bytes[4];
  if (file->pMethods->xRead(file, bytes, 4, kCounterOffset) != SQLITE_OK) return -1;
  return CounterFromBytes(bytes);
}

[[noreturn]] void RaiseChanged(const QString& file) {
  Raise(err::DbFail, file + QStringLiteral(": another program changed the database while it was being compacted "
                                           "(database is locked); it is left as it is"));
}

// Copies every page of source into target with the backup API. With an
// expected counter, the first step only takes the target's write lock: from
// then on no program can commit, so the counter read under it decides for
// good whether the target is still the one that was copied; when it moved,
// nothing is written.
void CopyContent(const RawHandle& source, const RawHandle& target, const QString& targetName,
                 qint64 expectedCounter = -1) {
  sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
  if (!backup) target.Fail(sqlite3_errcode(target.get()), targetName);
  int rc = SQLITE_OK;
  if (expectedCounter >= 0) {
    rc = StepWaiting(backup, 0);
    if (rc == SQLITE_OK && CounterThrough(target) != expectedCounter) {
      sqlite3_backup_finish(backup);  // gives the lock back, nothing written
      RaiseChanged(targetName);
    }
  }
  if (rc == SQLITE_OK) rc = StepWaiting(backup, -1);
  const int finish = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) target.Fail(rc, targetName);
  if (finish != SQLITE_OK) target.Fail(finish, targetName);
}

// The change counter of the database header read through an open
// descriptor of the file; -1 when unreadable.
qint64 CounterOf(int fd) {
  unsigned char bytes[4];
  if (::pread(fd, bytes, 4, kCounterOffset) != 4) return -1;
  return CounterFromBytes(bytes);
}

// The file change counter of the database header, read from its path; -1
// when it cannot be read.
qint64 ChangeCounter(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const qint64 counter = CounterOf(fd);
  ::close(fd);
  return counter;
}

// ".<database name>.XXXXXX": the new file a replacement writes in place of a
// damaged one.
QString FreshFilePrefix(const QString& databaseFile) {
  return QStringLiteral(".") + QFileInfo(databaseFile).fileName() + QLatin1Char('.');
}

bool IsFreshFileName(const QString& databaseFile, const QString& name) {
  const QString prefix = FreshFilePrefix(databaseFile);
  if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) return false;
  for (const QChar c : name.mid(prefix.size()))
    if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
          (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
      return false;
  return true;
}

// A journal beside the database: its content is not only the file's.
bool HasJournal(const QString& databaseFile) {
  for (const char* suffix : {"-journal", "-wal"})
    if (QFileInfo::exists(databaseFile + QLatin1String(suffix))) return true;
  return false;
}

// The new file takes the old one's owner and permissions (root replacing a
// user's library leaves it that user's); false where they cannot be given.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// newFile made ready to take databaseFile's name: the old file's owner and
// permissions, its bytes on the disk. False where the owner cannot be
// given; raises when the bytes cannot be synced.
bool PrepareToTakeName(const QString& newFile, const QString& databaseFile, const struct stat& old) {
  const int fd = ::open(QFile::encodeName(newFile).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ready = TakeOwnerAndMode(fd, old);
  try {
    if (ready) fso().SyncFile(fd, databaseFile);
  } catch (const BasicError&) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return ready;
}

[[noreturn]] void RaiseCannotWrite(const QString& file, WriteRefusal refusal) {
  Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + file +
                                   QLatin1Char(' ') + CannotWriteText(refusal));
}

}  // namespace

DatabaseReplacement::DatabaseReplacement(const QString& databaseFile) : file_(databaseFile) {
  if (QFileInfo(file_).isDir())
    Raise(err::DbFail, FailureDescription(FailureKind::Missing, file_ + QStringLiteral(" is a folder")));
  // A file that cannot be written is said to be so, never taken for one in
  // use: where the file or its folder takes no writes, the lock file cannot
  // be made either.
  const WriteRefusal refusal = fso().WhyCannotWrite(file_);
  if (refusal != WriteRefusal::None) RaiseCannotWrite(file_, refusal);
  if (!lock_.LockExclusive(file_))
    Raise(err::DbFail, file_ + QStringLiteral(" is in use by another program (database is locked)"));
  RollBackInterruptedWrite(file_);
  // New files that a replacement killed before its rename left behind.
  TemporaryFile::RemoveLeftovers(QFileInfo(file_).absolutePath(),
                                 [this](const QString& name) { return IsFreshFileName(file_, name); });
}

void DatabaseReplacement::RemoveLeftovers(const QString& copyFile) {
  for (const QString& path : {JournalPath(copyFile), copyFile}) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
      Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + path);
  }
}

void DatabaseReplacement::CompactInto(const QString& copyFile) {
  if (QFileInfo::exists(copyFile))
    Raise(err::FileAlreadyExists, DefaultDescription(err::FileAlreadyExists) + QStringLiteral(": ") + copyFile);
  RawHandle source(file_, SQLITE_OPEN_READWRITE);
  const qint64 before = ChangeCounter(file_);
  // VACUUM INTO writes the copy with the source connection's sync level. The
  // copy is only read back by the write-back, which journals and syncs the
  // database itself, and a run killed before it removes the copy: syncing
  // the copy to the disk would only cost time.
  sqlite3_exec(source.get(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(source.get(), "VACUUM INTO ?1", -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    const QByteArray target = copyFile.toUtf8();
    sqlite3_bind_text(statement, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(source.get()));
    QFile::remove(copyFile);  // nothing half-written stays behind
    RaiseSqlite(nullptr, rc, file_ + QStringLiteral(": ") + message);
  }
  // The same counter before and after: no write of another program fell
  // into the copy.
  if (before < 0 || ChangeCounter(file_) != before) {
    QFile::remove(copyFile);
    RaiseChanged(file_);
  }
  compactedCounter_ = before;
}

bool DatabaseReplacement::MoveIntoPlace(const QString& newFile, const QString& keepAs) {
  return MoveOver(newFile, keepAs, -1);
}

bool DatabaseReplacement::MoveOver(const QString& newFile, const QString& keepAs, qint64 expectedCounter) {
  // While the lease is held nobody can open the file: nothing sees it
  // between the two names, nothing can commit into it any more, and whoever
  // opens it next finds the new one.
  const FileLease lease(file_);
  if (!lease.held() || lease.status().st_nlink != 1 || HasJournal(file_)) return false;
  if (expectedCounter >= 0 && CounterOf(lease.fd()) != expectedCounter) RaiseChanged(file_);
  if (!PrepareToTakeName(newFile, file_, lease.status())) return false;
  if (!keepAs.isEmpty()) {
    try {
      fso().LinkFile(file_, keepAs);
    } catch (const BasicError&) {
      return false;  // no hard links here (or no room for the name)
    }
    // The kept name on the disk before the database's name moves to the new file.
    TemporaryFile::SyncNewNames(QFileInfo(keepAs).absolutePath());
  }
  if (::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(file_).constData()) != 0) {
    if (!keepAs.isEmpty()) ::unlink(QFile::encodeName(keepAs).constData());
    return false;
  }
  TemporaryFile::SyncNewNames(QFileInfo(file_).absolutePath());
  return true;
}

bool DatabaseReplacement::IsSameFile(const QString& path) const {
  struct stat a {}, b {};
  return ::stat(QFile::encodeName(path).constData(), &a) == 0 &&
         ::stat(QFile::encodeName(file_).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void DatabaseReplacement::WriteBackCompacted(const QString& copyFile) {
  if (compactedCounter_ < 0) RaiseChanged(file_);
  Replace(copyFile, compactedCounter_);
}

void DatabaseReplacement::ReplaceWith(const QString& sourceFile) { Replace(sourceFile, -1); }

void DatabaseReplacement::Replace(const QString& sourceFile, qint64 expectedCounter) {
  RawHandle source(sourceFile, SQLITE_OPEN_READONLY);
  // The source must be readable through and through before the target is
  // touched; the target is checked at the same time, each file on a thread.
  QString verdict;
  bool intact = true;
  RunParts(2, [&](std::size_t part) {
    if (part == 0)
      verdict = QuickCheck(source);
    else
      intact = ReadsWhole(file_);
  });
  if (verdict != QLatin1String("ok"))
    Raise(err::DbFail, FailureDescription(FailureKind::Corrupt, sourceFile + QStringLiteral(": ") + verdict));
  // A compacted copy (nobody else's) takes the database's name where no
  // program has the file open: nothing journaled or written twice.
  if (intact && expectedCounter >= 0 && MoveOver(sourceFile, QString(), expectedCounter)) return;
  if (intact) {
    RawHandle target(file_, SQLITE_OPEN_READWRITE);
    CopyContent(source, target, file_, expectedCounter);
    return;
  }
  // The compacted copy was taken from an intact file: one that reads damaged
  // now was changed since.
  if (expectedCounter >= 0) RaiseChanged(file_);
  // A damaged file (or none) cannot take a backup: nobody can have it open
  // through the lock we hold, so a whole new file is moved into its place.
  TemporaryFile fresh(QFileInfo(file_).absolutePath(), FreshFilePrefix(file_));
  {
    RawHandle handle(fresh.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    CopyContent(source, handle, fresh.path());
  }
  try {
    fresh.Publish(file_, true);
  } catch (const BasicError& e) {
    Raise(err::PermissionDenied, file_ + QStringLiteral(": ") + e.description());
  }
  // A journal left by the old file must never be rolled into the new one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(file_ + QLatin1String(suffix));
}

}  // namespace platform::db
