/*
 * Reads the rows of one prepared statement for callers of the database layer. The constructor
 * takes the statement over and steps to the first row, so AtEnd() already tells whether there is
 * any row; MoveNext() steps further, and the column readers read only the row being stood on.
 * Close(), which the destructor and move-assignment also run, hands the statement back to the
 * statement cache under its SQL text, so a later run of the same text skips preparing it again.
 */
#include "platform/db/Connection.h"

#include <sqlite3.h>
#include <utility>

#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/StatementCache.h"

namespace platform::db {

Recordset::Recordset(sqlite3_stmt* statement, QString sql) : statement_(statement), sql_(std::move(sql)) {
  atEnd_ = false;
  // The first step runs here, so a query that yields no rows is at its end as soon as it is built,
  // and a failing first step raises out of the constructor.
  Step();
}

Recordset::Recordset(Recordset&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      sql_(std::move(other.sql_)),
      atEnd_(std::exchange(other.atEnd_, true)) {}

Recordset& Recordset::operator=(Recordset&& other) noexcept {
  if (this != &other) {
    // The statement held until now goes back to the cache before the other one's is taken.
    Close();
    statement_ = std::exchange(other.statement_, nullptr);
    sql_ = std::move(other.sql_);
    atEnd_ = std::exchange(other.atEnd_, true);
  }
  return *this;
}

Recordset::~Recordset() { Close(); }

void Recordset::Close() {
  // Kept for the next run of the same text while its connection is open.
  if (statement_) statements::GiveBack(statement_, sql_);
  statement_ = nullptr;
  atEnd_ = true;
}

bool Recordset::AtEnd() const { return atEnd_; }

void Recordset::Step() {
  if (!statement_) {
    atEnd_ = true;
    return;
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return;
  if (rc == SQLITE_DONE) {
    atEnd_ = true;
    return;
  }
  sqlite3* db = sqlite3_db_handle(statement_);
  // Keep the message before the statement goes.
  const QString message = QString::fromUtf8(sqlite3_errmsg(db));
  // A failed statement is finalised rather than given back, so the cache never holds one that has
  // just failed.
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  atEnd_ = true;
  RaiseSqlite(nullptr, rc, message);
}

void Recordset::MoveNext() {
  if (atEnd_) Raise(err::DbFail, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
  Step();
}

int Recordset::ColumnCount() const { return statement_ ? sqlite3_column_count(statement_) : 0; }

QString Recordset::ColumnName(int column) const {
  if (!statement_ || column < 0 || column >= ColumnCount()) return {};
  return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

bool Recordset::IsNull(int column) const {
  RequireColumn(column);
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

bool Recordset::IsText(int column) const {
  RequireColumn(column);
  return sqlite3_column_type(statement_, column) == SQLITE_TEXT;
}

void Recordset::RequireColumn(int column) const {
  if (atEnd_ || !statement_)
    Raise(err::DbFail, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
  if (column < 0 || column >= sqlite3_column_count(statement_))
    Raise(err::DbFail, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

QString Recordset::Text(int column) const {
  RequireColumn(column);
  // NULL, numbers and blobs go through Value(); a NULL comes back as an empty string.
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) return Value(column).toString();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
}

QByteArrayView Recordset::Utf8(int column) const {
  RequireColumn(column);
  // The view points into SQLite's own buffer and lasts only until the next step, reset or Close,
  // so callers copy what they keep. A column that is not text gives an empty view.
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return QByteArrayView(text, sqlite3_column_bytes(statement_, column));
}

QVariant Recordset::Value(int column) const {
  RequireColumn(column);
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
      return QVariant(QByteArray(data, sqlite3_column_bytes(statement_, column)));
    }
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)));
    }
  }
}

QVariant Recordset::Value(const QString& columnName) const {
  const int count = ColumnCount();
  for (int column = 0; column < count; ++column) {
    // Names are matched without regard to case, and the first column that matches wins when two
    // share a name.
    if (ColumnName(column).compare(columnName, Qt::CaseInsensitive) == 0) return Value(column);
  }
  Raise(err::DbFail,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal. (")
            + columnName + QLatin1Char(')'));
}

}  // namespace platform::db
