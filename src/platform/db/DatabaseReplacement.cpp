#include "platform/db/DatabaseReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseFileBytes.h"
#include "platform/db/HotJournal.h"
#include "platform/db/SqlFunctions.h"
#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"

namespace platform::db {
namespace {

// A raw handle for the replacement's own work: it must not take the shared
// lock that the replacement holds exclusively.
class RawHandle {
 public:
  // checkHeader: a file that does not start as an SQLite database fails
  // with the description its kind gets (CheckDatabaseFile).
  RawHandle(const QString& path, int flags, bool checkHeader = true) {
    if (checkHeader && !(flags & SQLITE_OPEN_CREATE)) CheckDatabaseFile(path);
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

  // Runs one statement (or several) to the end; SQLite's result code.
  int Exec(const char* sql) const { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  void ExecOrFail(const char* sql, const QString& context) const {
    const int rc = Exec(sql);
    if (rc != SQLITE_OK) Fail(rc, context);
  }
  // One statement with one text parameter, run to the end.
  void ExecOrFail(const char* sql, const QString& context, const QString& parameter) const {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
      const QByteArray text = parameter.toUtf8();
      sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) Fail(rc, context);
  }
  // The first column of the first row of a statement, as text.
  QString Text(const char* sql, int* rcOut = nullptr) const {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    QString value;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(statement);
      if (rc == SQLITE_ROW) {
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(statement);
    if (rcOut) *rcOut = rc;
    return value;
  }

  // The handle's message where rc is the handle's own code; else SQLite's
  // text for rc (a backup step's code is not the handle's: its message
  // would be the last statement's, "not an error").
  [[noreturn]] void Fail(int rc, const QString& context) const {
    const bool own = db_ && (sqlite3_errcode(db_) & 0xff) == (rc & 0xff);
    const QString message = own ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    RaiseSqlite(nullptr, rc, context + QStringLiteral(": ") + message);
  }

 private:
  sqlite3* db_ = nullptr;
};

// "ok" for a database that reads through and through, else what is wrong.
QString QuickCheck(const RawHandle& handle) {
  int rc = SQLITE_OK;
  const QString verdict = handle.Text("PRAGMA quick_check", &rc);
  if (rc != SQLITE_OK) handle.Fail(rc, QStringLiteral("quick_check"));
  return verdict;
}

// What a replacement finds under the database's name.
enum class Found {
  Intact,      // a database that reads through and through
  Damaged,     // a database (SQLite reads its header) with pages that do not read
  NoDatabase,  // no file, or one SQLite cannot read as a database at all
  InUse,       // another program holds a lock past the wait: nothing is known of its pages
};

// Whether the file is shorter than its header says, or ends inside a page:
// a file cut short (a copy or a disk that stopped part way). SQLite reads
// the missing bytes as zeros without a word, so only the size tells. For a
// handle inside its read transaction.
bool CutShort(const RawHandle& handle, const QString& file) {
  const FileLength length = LengthAgainstHeader(DatabaseFileBytes(handle.get()), file);
  return length != FileLength::Whole && length != FileLength::Unknown;
}

// Only the header and the schema are read: a page deeper inside that does
// not read is never read by the writing either (the backup writes every
// page without reading the old ones, a kept copy takes the bytes). A file
// cut short is damaged however its schema reads.
Found Examine(const QString& file) {
  if (!QFileInfo(file).isFile()) return Found::NoDatabase;
  try {
    // Read-write: a read-only handle cannot roll back a journal left beside it.
    const RawHandle handle(file, SQLITE_OPEN_READWRITE, false);
    // The schema's read opens the transaction in which the length is judged.
    handle.Exec("BEGIN");
    int rc = SQLITE_OK;
    handle.Text("SELECT count(*) FROM sqlite_master", &rc);
    const bool cut = rc == SQLITE_OK && CutShort(handle, file);
    handle.Exec("ROLLBACK");
    if ((rc & 0xff) == SQLITE_NOTADB) return Found::NoDatabase;
    // A library another program keeps locked is in use, never damaged.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return Found::InUse;
    return rc == SQLITE_OK && !cut ? Found::Intact : Found::Damaged;
  } catch (const BasicError&) {
    return Found::NoDatabase;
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

// A copy of every page of source into target with the backup API, in two
// steps: the first only takes the target's write lock (from then on no
// program can commit into it), the second writes every page and commits.
class ContentCopy {
 public:
  ContentCopy(const RawHandle& source, const RawHandle& target, const QString& targetName)
      : target_(target), targetName_(targetName) {
    backup_ = sqlite3_backup_init(target.get(), "main", source.get(), "main");
    if (!backup_) target.Fail(sqlite3_errcode(target.get()), targetName);
  }
  // Gives the lock back, nothing written, unless Finish ran.
  ~ContentCopy() {
    if (backup_) sqlite3_backup_finish(backup_);
  }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

  void Lock() {
    const int rc = StepWaiting(backup_, 0);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) target_.Fail(rc, targetName_);
  }
  void Finish() {
    const int rc = StepWaiting(backup_, -1);
    const int finish = sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    if (rc != SQLITE_DONE) target_.Fail(rc, targetName_);
    if (finish != SQLITE_OK) target_.Fail(finish, targetName_);
  }

 private:
  const RawHandle& target_;
  QString targetName_;
  sqlite3_backup* backup_ = nullptr;
};

void CopyContent(const RawHandle& source, const RawHandle& target, const QString& targetName) {
  ContentCopy(source, target, targetName).Finish();
}

int PageSize(const RawHandle& handle) { return handle.Text("PRAGMA page_size").toInt(); }

bool InWalMode(const RawHandle& handle) {
  return handle.Text("PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

// The source as the target can take it: a database in WAL mode keeps its
// page size, so a source of another page size is first rebuilt in the
// target's (VACUUM INTO a hidden file beside the target).
class SourceForTarget {
 public:
  SourceForTarget(const QString& sourceFile, const RawHandle& target, const QString& targetFile) {
    source_ = std::make_unique<RawHandle>(sourceFile, SQLITE_OPEN_READONLY);
    const int pageSize = PageSize(target);
    if (!InWalMode(target) || PageSize(*source_) == pageSize) return;
    rebuilt_ = std::make_unique<TemporaryFile>(QFileInfo(targetFile).absolutePath(),
                                               FreshPrefix(targetFile), QStringLiteral(".wal-source"));
    const QByteArray pragma = QStringLiteral("PRAGMA page_size = %1").arg(pageSize).toUtf8();
    source_->ExecOrFail(pragma.constData(), sourceFile);
    source_->ExecOrFail("VACUUM INTO ?1", sourceFile, rebuilt_->path());
    source_ = std::make_unique<RawHandle>(rebuilt_->path(), SQLITE_OPEN_READONLY);
  }
  const RawHandle& handle() const { return *source_; }

  // ".<database name>.": the hidden files a replacement makes beside it.
  static QString FreshPrefix(const QString& databaseFile) {
    return QStringLiteral(".") + QFileInfo(databaseFile).fileName() + QLatin1Char('.');
  }

 private:
  std::unique_ptr<TemporaryFile> rebuilt_;
  std::unique_ptr<RawHandle> source_;
};

bool IsFreshFileName(const QString& databaseFile, const QString& name) {
  const QString prefix = SourceForTarget::FreshPrefix(databaseFile);
  if (!name.startsWith(prefix)) return false;
  QString rest = name.mid(prefix.size());
  if (rest.endsWith(QLatin1String(".wal-source"))) rest.chop(11);
  if (rest.size() != 6) return false;
  for (const QChar c : rest)
    if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
          (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
      return false;
  return true;
}

[[noreturn]] void RaiseCannotWrite(const QString& file, WriteRefusal refusal) {
  Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + file +
                                   QLatin1Char(' ') + CannotWriteText(refusal));
}

// A kept copy is no longer wanted: the content it kept is still the file's.
void DropKept(const QString& kept) {
  if (!kept.isEmpty()) QFile::remove(kept);
}

// True when the kept copy holds the database file's bytes (the file read
// through SQLite, the copy, a file of this program's own, directly).
bool SameBytes(const QString& kept, const QString& file) {
  QFile copy(kept);
  const DatabaseFileBytes original(file);
  if (!copy.open(QIODevice::ReadOnly) || !original.IsOpen() || copy.size() != original.Size()) return false;
  constexpr qint64 kChunk = 1 << 20;
  for (qint64 offset = 0; !copy.atEnd(); offset += kChunk)
    if (copy.read(kChunk) != original.Read(offset, kChunk)) return false;
  return true;
}

// After a failed write into a damaged file: SQLite takes back what it wrote,
// but a page the file had only in part comes back whole, so the kept copy
// goes only while the file still has every byte of it.
void DropKeptIfStillWhole(const QString& kept, const QString& file) {
  if (!kept.isEmpty() && SameBytes(kept, file)) DropKept(kept);
}

// The source checked whole (unless this program built it), on a thread
// beside the target's examination.
Found CheckSourceAndExamine(const QString& sourceFile, DatabaseReplacement::Source kind,
                            const QString& targetFile) {
  const RawHandle source(sourceFile, SQLITE_OPEN_READONLY);
  QString verdict = QStringLiteral("ok");
  Found found = Found::NoDatabase;
  RunParts(2, [&](std::size_t part) {
    if (part == 0 && kind == DatabaseReplacement::Source::Unchecked)
      verdict = QuickCheck(source);
    else if (part == 1)
      found = Examine(targetFile);
  });
  if (verdict != QLatin1String("ok"))
    Raise(err::DbFail, FailureDescription(FailureKind::Corrupt, sourceFile + QStringLiteral(": ") + verdict));
  if (found == Found::InUse)
    Raise(err::DbFail, targetFile + QStringLiteral(": database is locked"));
  return found;
}

// The new content written into an intact database, its old content kept
// first when a folder is given. The kept copy is taken while this
// replacement holds the file's write lock, so no commit can fall between it
// and the new content: from a database in rollback mode, its bytes (the
// exclusive lock keeps even readers from changing it); from one in WAL mode,
// what a reader of its own sees.
QString WriteIntoIntact(const QString& sourceFile, const QString& file, const QString& folder,
                        const QString& prefix, const QDateTime& now) {
  // (An empty file is an empty database to SQLite, and examined as one.)
  const RawHandle target(file, SQLITE_OPEN_READWRITE, false);
  const SourceForTarget source(sourceFile, target, file);
  const bool wal = InWalMode(target);
  ContentCopy copy(source.handle(), target, file);
  copy.Lock();
  QString kept;
  if (!folder.isEmpty()) {
    if (wal) {
      const RawHandle reader(file, SQLITE_OPEN_READONLY, false);
      kept = KeepCopyThrough(reader.get(), file, folder, prefix, now);
    } else {
      kept = KeepLockedCopy(target.get(), file, folder, prefix, now);
    }
  }
  try {
    copy.Finish();
  } catch (...) {
    DropKept(kept);
    throw;
  }
  return kept;
}

// A damaged database is written over where it is: the handle takes it as an
// empty database (SQLite's reset), so the pages that do not read are never
// read, and the backup writes every page under the file's write lock.
void WriteIntoDamaged(const QString& sourceFile, const QString& file) {
  const RawHandle target(file, SQLITE_OPEN_READWRITE, false);
  sqlite3_db_config(target.get(), SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
  const SourceForTarget source(sourceFile, target, file);
  CopyContent(source.handle(), target, file);
}

// No database to write into: no program can have this file open as one, so
// a whole new file, written beside it, takes its name.
void PublishFresh(const QString& sourceFile, const QString& file) {
  const RawHandle source(sourceFile, SQLITE_OPEN_READONLY);
  TemporaryFile fresh(QFileInfo(file).absolutePath(), SourceForTarget::FreshPrefix(file));
  {
    const RawHandle handle(fresh.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    CopyContent(source, handle, fresh.path());
  }
  try {
    fresh.Publish(file, true);
  } catch (const BasicError& e) {
    Raise(err::PermissionDenied, file + QStringLiteral(": ") + e.description());
  }
  // A journal left by the old file must never be rolled into the new one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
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
  // Hidden files that replacements killed half-way left behind.
  TemporaryFile::RemoveLeftovers(QFileInfo(file_).absolutePath(),
                                 [this](const QString& name) { return IsFreshFileName(file_, name); });
}

void DatabaseReplacement::RemoveLeftovers(const QString& copyFile) {
  for (const QString& path : {JournalPath(copyFile), copyFile}) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
      Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + path);
  }
}

void DatabaseReplacement::Compact() {
  const RawHandle handle(file_, SQLITE_OPEN_READWRITE);
  handle.ExecOrFail("VACUUM", file_);
}

void DatabaseReplacement::ReplaceWith(const QString& sourceFile) {
  Replace(sourceFile, Source::Unchecked, QString(), QString(), QDateTime());
}

QString DatabaseReplacement::ReplaceKeeping(const QString& sourceFile, Source kind, const QString& folder,
                                            const QString& prefix, const QDateTime& now) {
  return Replace(sourceFile, kind, folder, prefix, now);
}

QString DatabaseReplacement::Replace(const QString& sourceFile, Source kind, const QString& folder,
                                     const QString& prefix, const QDateTime& now) {
  // The kept copies' folder, when this run makes it, goes again with a
  // failure: nothing stays of a replacement that did not happen.
  const bool folderExisted = folder.isEmpty() || QFileInfo(folder).isDir();
  try {
    return ReplaceFound(sourceFile, kind, folder, prefix, now);
  } catch (...) {
    if (!folderExisted) QDir().rmdir(folder);
    throw;
  }
}

QString DatabaseReplacement::ReplaceFound(const QString& sourceFile, Source kind, const QString& folder,
                                          const QString& prefix, const QDateTime& now) {
  const Found found = CheckSourceAndExamine(sourceFile, kind, file_);
  if (found == Found::Intact) return WriteIntoIntact(sourceFile, file_, folder, prefix, now);
  // A damaged file, or none: kept byte for byte where it exists.
  QString kept;
  if (!folder.isEmpty() && QFileInfo(file_).isFile()) kept = KeepCopy(file_, folder, prefix, now);
  try {
    if (found == Found::Damaged)
      WriteIntoDamaged(sourceFile, file_);
    else
      PublishFresh(sourceFile, file_);
  } catch (...) {
    DropKeptIfStillWhole(kept, file_);
    throw;
  }
  return kept;
}

}  // namespace platform::db
