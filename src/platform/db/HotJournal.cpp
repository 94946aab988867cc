/*
 * Rolls back a journal left by a write killed half-way: it opens the file read-write and reads its
 * schema, so that SQLite's first read does the rollback.
 */
#include "platform/db/HotJournal.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace platform::db {

QString JournalPath(const QString& databaseFile) { return databaseFile + QStringLiteral("-journal"); }

bool RollBackInterruptedWrite(const QString& databaseFile) {
  const QString journal = JournalPath(databaseFile);
  if (!QFileInfo::exists(journal)) return true;
  // A journal with no database file beside it cannot be rolled back, so it is reported as left.
  if (!QFileInfo(databaseFile).isFile()) return false;
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(databaseFile);
  if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    // The first read of a handle finds a hot journal and rolls it back.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  // The answer rests on the disk, not on the read's result code: a failed rollback, or a lock held
  // past the five seconds, leaves the journal and gives false.
  return !QFileInfo::exists(journal);
}

}  // namespace platform::db
