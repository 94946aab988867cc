#include "upgrade/UpgradedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

#include <sqlite3.h>

#include "core/Schema.h"
#include "platform/basic/Threads.h"
#include "platform/db/SqlFunctions.h"
#include "upgrade/BulkTitleKeys.h"
#include "upgrade/SqliteFile.h"

namespace upgrade {
namespace {

// The upgraded library's page size. The upgrade writes the whole library
// several times over (the copy, its title keys and indexes, the target's
// journal and pages, the kept old target), and the programs read most of it
// at start: pages of 16 KiB take a quarter of the reads and writes of
// SQLite's usual 4 KiB, where each one costs a call into the system.
constexpr int kLibraryPageBytes = 16384;

}  // namespace

UpgradedCopy::UpgradedCopy(const QString& targetPath) : targetPath_(targetPath) {}

UpgradedCopy::~UpgradedCopy() { Discard(); }

bool UpgradedCopy::Build(const QString& sourcePath) {
  Discard();
  const QFileInfo target(targetPath_);
  if (!target.absoluteDir().exists()) {
    error_ = QStringLiteral("The target folder does not exist.");
    return false;
  }
  // Reserve a unique name beside the target (same file system, so the finished
  // copy can be renamed into place when there is no target yet).
  QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".upgrade-XXXXXX"));
  reserve.setAutoRemove(false);
  if (!reserve.open()) {
    error_ = reserve.errorString();
    return false;
  }
  path_ = reserve.fileName();
  reserve.close();
  if (!lock_.LockExclusive(path_)) {
    error_ = QStringLiteral("Cannot lock ") + path_;
    Discard();
    return false;
  }

  // The copy is nobody's until it is installed, and what installs it puts
  // its bytes on the disk first (the target's own commit, or a sync before
  // the rename): writing it needs no syncs of its own.
  SqliteFile source;
  if (!source.Open(sourcePath, SqliteFile::Mode::ReadOnly) || !source.VacuumInto(path_, kLibraryPageBytes)) {
    error_ = source.error();
    Discard();
    return false;
  }
  source.Close();
  SqliteFile copy;
  if (!copy.Open(path_, SqliteFile::Mode::ReadWrite) || !copy.Exec(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
    error_ = copy.error();
    copy.Close();
    Discard();
    return false;
  }
  return true;
}

namespace {

bool HasKeyColumn(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  bool there = false;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('song') WHERE name = 'nameSortKey'", -1,
                         &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    there = sqlite3_column_int(statement, 0) > 0;
  sqlite3_finalize(statement);
  return there;
}

// The index builds sort every song several times: SQLite's sorter takes up
// to two helper threads for it where the cores are there (more threads
// share the same sort memory in smaller runs, and measured slower).
QString SorterThreadsPragma() {
  const unsigned helpers = std::min(platform::UsableCores(), 3u) - 1;
  return QStringLiteral("PRAGMA threads=%1").arg(helpers);
}

}  // namespace

bool UpgradedCopy::AddMarkColumns() {
  if (path_.isEmpty()) return false;
  SqliteFile copy;
  if (!copy.Open(path_, SqliteFile::Mode::ReadWrite)) {
    error_ = copy.error();
    return false;
  }
  // Both columns in one transaction: a table never ends up with only one.
  // The library is made whole for the player in the same step: every
  // title's sort key, then the search indexes over them, so that its first
  // start fills none. What holds the names of the song change log earlier
  // releases kept goes first, as every opening of a library drops it. The
  // copy is nobody's until it is installed: its journal stays in memory (a
  // run killed meanwhile leaves a copy that the next run removes, never one
  // that is installed), and it is not synced (see Build). The indexes are
  // sorted on several cores.
  bool ok = platform::db::RegisterSqlFunctions(copy.handle()) == SQLITE_OK &&
            copy.Exec(QStringLiteral("PRAGMA journal_mode=MEMORY")) &&
            copy.Exec(QStringLiteral("PRAGMA synchronous=OFF")) && copy.Exec(SorterThreadsPragma()) &&
            copy.Exec(QStringLiteral("BEGIN IMMEDIATE"));
  ok = ok && core::schema::DropRetiredChangeLogWithin(copy.handle());
  for (const QString& statement : core::schema::AddMarkColumnsStatements()) ok = ok && copy.Exec(statement);
  for (const QString& statement : core::schema::TitleKeyColumnStatements(ok && HasKeyColumn(copy.handle())))
    ok = ok && copy.Exec(statement);
  QString keysError;
  if (ok && !BulkTitleKeys::Fill(copy.handle(), &keysError)) {
    ok = false;
    error_ = keysError;
  }
  for (const QString& statement : core::schema::SearchIndexStatements()) ok = ok && copy.Exec(statement);
  ok = ok && copy.Exec(QStringLiteral("COMMIT"));
  if (!ok) {
    if (error_.isEmpty()) error_ = copy.error();
    copy.Exec(QStringLiteral("ROLLBACK"));
  }
  return ok;
}

namespace {

void RemoveCopyFiles(const QString& copy) {
  QFile::remove(copy + QStringLiteral("-journal"));
  QFile::remove(copy);
}

}  // namespace

void UpgradedCopy::Discard() {
  if (path_.isEmpty()) return;
  RemoveCopyFiles(path_);
  lock_.Release();  // its lock file goes with it
  path_.clear();
}

void UpgradedCopy::RemoveLeftovers(const QString& targetPath) {
  const QFileInfo target(targetPath);
  const QString prefix = QStringLiteral(".") + target.fileName() + QStringLiteral(".upgrade-");
  QDir folder = target.absoluteDir();
  QStringList copies;
  for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QString copy = name.left(prefix.size() + 6);  // the six characters of the unique name
    if (copy.size() == prefix.size() + 6 && !copies.contains(copy)) copies << copy;
  }
  for (const QString& name : copies) {
    const QString copy = folder.filePath(name);
    platform::db::DatabaseLock own;
    if (!own.LockExclusive(copy)) continue;  // a run that is still going
    RemoveCopyFiles(copy);
    own.Release();  // and its lock file with it
  }
}

}  // namespace upgrade
