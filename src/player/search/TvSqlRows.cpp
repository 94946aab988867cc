/*
 * Wraps one prepared SQLite statement: the constructor prepares it and the destructor finalizes
 * it. Bind sets parameters, Next steps a row at a time and Reset ends the run so the statement can
 * be bound and stepped again. The cell readers are valid only while the last Next returned true,
 * and their views last until the next step or reset. Any failing prepare, bind or step goes
 * through RaiseSqlite.
 */
#include "player/search/TvSqlRows.h"

#include <sqlite3.h>

#include "platform/db/DatabaseError.h"

namespace player {

TvSqlRows::TvSqlRows(sqlite3* db, const QString& sql) : db_(db) {
  // A length of -1 makes SQLite read the UTF-8 text up to its terminator.
  const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement_, nullptr);
  if (rc != SQLITE_OK) platform::db::RaiseSqlite(db, rc, sql);
}

TvSqlRows::~TvSqlRows() { sqlite3_finalize(statement_); }

void TvSqlRows::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK) platform::db::RaiseSqlite(db_, rc);
}

void TvSqlRows::Bind(int index, int type, std::string_view bytes, double number) {
  int rc;
  switch (type) {
    case SQLITE_NULL: rc = sqlite3_bind_null(statement_, index); break;
    case SQLITE_INTEGER:
    // Both number types are bound from the double the caller passes in `number`.
    case SQLITE_FLOAT: rc = sqlite3_bind_double(statement_, index, number); break;
    case SQLITE_TEXT:
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view may end once Bind
      // returns.
      rc = sqlite3_bind_text(statement_, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
      break;
    default: rc = sqlite3_bind_blob(statement_, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) platform::db::RaiseSqlite(db_, rc);
}

void TvSqlRows::Reset() { sqlite3_reset(statement_); }

bool TvSqlRows::Next() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  // SQLITE_DONE ends the rows with false, and any other code throws.
  if (rc != SQLITE_DONE) platform::db::RaiseSqlite(db_, rc);
  return false;
}

bool TvSqlRows::IsNull(int c) const { return sqlite3_column_type(statement_, c) == SQLITE_NULL; }

std::string_view TvSqlRows::Utf8(int c) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, c));
  // SQLite documents calling column_text before column_bytes so the length matches the text. A
  // NULL cell gives a null pointer, returned as an empty view.
  return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(statement_, c))) : std::string_view();
}

std::int64_t TvSqlRows::Int64(int c) const { return sqlite3_column_int64(statement_, c); }

double TvSqlRows::Double(int c) const { return sqlite3_column_double(statement_, c); }

int TvSqlRows::Type(int c) const { return sqlite3_column_type(statement_, c); }

std::string_view TvSqlRows::Bytes(int c) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, c));
  // An empty blob or a NULL cell gives a null pointer, so it reads as an empty view.
  return bytes ? std::string_view(bytes, std::size_t(sqlite3_column_bytes(statement_, c))) : std::string_view();
}

QString TvSqlRows::Text(int c) const {
  const std::string_view t = Utf8(c);
  return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

}  // namespace player
