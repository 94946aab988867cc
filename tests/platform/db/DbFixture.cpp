/*
 * Builds and reads small SQLite files for tests: MakeSqliteFile runs statements in order and stops
 * at the first failure, and MakeFilledFile uses it to create and fill table t.
 */
#include "DbFixture.h"

#include <QFile>
#include <sqlite3.h>

namespace tunora::test {

bool MakeSqliteFile(const QString& path, const QStringList& statements) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  for (const QString& statement : statements) {
    if (!ok) break;
    ok = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Runs even when opening failed, so a handle SQLite returned with an error is still released.
  sqlite3_close_v2(db);
  return ok;
}

bool MakeFilledFile(const QString& path, int rows) {
  // %.200d zero-pads i to 200 digits (7 gives 'row' plus 199 zeros and 7); a rows below 1 still
  // inserts one row.
  return MakeSqliteFile(
      path, {QStringLiteral("CREATE TABLE t (x TEXT)"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO t SELECT 'row' || printf('%.200d', i) FROM n")
                 .arg(rows)});
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  // A missing file reads as empty, like an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace tunora::test
