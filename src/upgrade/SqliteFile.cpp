#include "upgrade/SqliteFile.h"

#include <QFile>
#include <sqlite3.h>

#include "platform/db/SqlFunctions.h"

namespace upgrade {

SqliteFile::~SqliteFile() { Close(); }

bool SqliteFile::Open(const QString& path, Mode mode) {
  Close();
  int flags = SQLITE_OPEN_FULLMUTEX;
  switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
  }
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    Fail(rc);
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 0);
  // A library the programs have searched holds an index in Thai order; a
  // schema change parses it.
  platform::db::RegisterSqlFunctions(db_);
  return true;
}

void SqliteFile::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteFile::Exec(const QString& sql) {
  if (!db_) return Fail(SQLITE_MISUSE);
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Fail(rc);
}

bool SqliteFile::VacuumInto(const QString& path, int pageBytes) {
  if (!db_) return Fail(SQLITE_MISUSE);
  // Both settings are this connection's own: the page size is the one a
  // rebuilt database takes, the sync level the one its writes use.
  if (!Exec(QStringLiteral("PRAGMA page_size=%1").arg(pageBytes)) || !Exec(QStringLiteral("PRAGMA synchronous=OFF")))
    return false;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    const QByteArray target = QFile::encodeName(path);
    sqlite3_bind_text(statement, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_OK || Fail(rc);
}

bool SqliteFile::Fail(int code) {
  errorCode_ = code;
  error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
  if (error_.isEmpty()) error_ = QString::fromUtf8(sqlite3_errstr(code));
  return false;
}

}  // namespace upgrade
