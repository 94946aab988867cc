#include "platform/db/DatabaseCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlFunctions.h"
#include "platform/fso/Fso.h"

namespace platform::db {
namespace {

// A connection of this file's own: the copies must not take the shared lock
// (the caller of KeepCopy holds it exclusively).
class Handle {
 public:
  Handle(const QString& path, int flags) : path_(path) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    RegisterSqlFunctions(db_);  // indexes of the song table use the THAI collation
  }
  ~Handle() { sqlite3_close_v2(db_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  sqlite3* get() const { return db_; }
  [[noreturn]] void Fail(int rc) const {
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    RaiseSqlite(nullptr, rc, path_ + QStringLiteral(": ") + message);
  }

 private:
  sqlite3* db_ = nullptr;
  QString path_;
};

// Every page of source into target; a writer of the source makes the backup
// start over, so the copy is one consistent state of the database.
void CopyPages(sqlite3* source, const Handle& target) {
  sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source, "main");
  if (!backup) target.Fail(sqlite3_errcode(target.get()));
  int rc;
  for (int waited = 0;; waited += 20) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc == SQLITE_OK) continue;
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) break;
    if (waited >= 5000) break;
    sqlite3_sleep(20);
  }
  const int finish = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) target.Fail(rc);
  if (finish != SQLITE_OK) target.Fail(finish);
}

// A name beside target that nothing else uses: ".<name>.<random>.tmp".
QString TemporaryNameFor(const QString& target) {
  const QFileInfo info(target);
  for (;;) {
    const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                         QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    if (!QFileInfo::exists(name)) return name;
  }
}

void RemoveCopy(const QString& file) {
  QFile::remove(file + QStringLiteral("-journal"));
  QFile::remove(file);
}

bool IsIntactDatabase(const QString& path) {
  try {
    CheckDatabaseFile(path);
    return true;
  } catch (const BasicError&) {
    return false;
  }
}

// Writes source's pages into a new file, made empty through the file-system
// object first (an unwritable folder fails there).
void BackupIntoNewFile(sqlite3* source, const QString& file) {
  fso().WriteFile(file, {});
  try {
    Handle target(file, SQLITE_OPEN_READWRITE);
    CopyPages(source, target);
  } catch (...) {
    RemoveCopy(file);
    throw;
  }
}

}  // namespace

void BackupTo(Connection& source, const QString& target) {
  if (!source.IsOpen()) Raise(err::DbFail, FailureDescription(FailureKind::Missing, target));
  if (QFileInfo(target).isDir())
    Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + target);
  const QString temporary = TemporaryNameFor(target);
  BackupIntoNewFile(source.Handle(), temporary);
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    RemoveCopy(temporary);
    Raise(err::PermissionDenied, target + QStringLiteral(": ") + why);
  }
}

QString KeepCopy(const QString& databaseFile, const QString& folder, const QString& prefix, const QDateTime& now) {
  if (!NewFolder(folder))
    Raise(err::PathNotFound, DefaultDescription(err::PathNotFound) + QStringLiteral(": ") + folder);
  const QString stem = folder + QLatin1Char('/') + prefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString kept = stem + QStringLiteral(".mdb");
  for (int n = 2; QFileInfo::exists(kept); ++n) kept = stem + QStringLiteral("-%1.mdb").arg(n);

  if (IsIntactDatabase(databaseFile)) {
    // Through SQLite: a consistent image; a hot journal left beside the file
    // is rolled back first, as any connection would (nobody else has the file
    // open). Pages that cannot be read make it a damaged file after all.
    try {
      Handle source(databaseFile, SQLITE_OPEN_READWRITE);
      BackupIntoNewFile(source.get(), kept);
      return kept;
    } catch (const BasicError&) {
    }
  }
  fso().CopyFile(databaseFile, kept, false);
  return kept;
}

}  // namespace platform::db
