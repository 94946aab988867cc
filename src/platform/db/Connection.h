#pragma once
// The song database over SQLite, standing in for ODBC + ADO.
//
// A Connection opens by data-source name ("velmo": the registry record's DBQ,
// looked up through fso's case-insensitive resolution) or by file, read-write
// and never creating, and runs a probe query at once, so that a missing file,
// a text file, a truncated file or an Access/Jet file fails at the open.
// Rollback journal; a statement that meets another program's lock waits up
// to 5 s for its turn (BusyWait.h). Every value is bound as a parameter; a
// statement is prepared once per text and kept for its next run.
// Registered on every connection: val(x) (whole numbers come back as
// integers), the collation THAI for ORDER BY.
// A file whose owner-write bit is off (checked by us, so root sees it too),
// or that lies on a disk mounted read-only, opens read-only: reads work,
// every write fails with "The database file is read-only: <file>" and
// nothing reaches the file.
// Each open connection holds a shared advisory lock (flock on
// "<file>.lock" beside the database); whatever replaces the file's content
// goes through DatabaseReplacement.h, which takes it exclusively.
//
// Failures throw platform::BasicError(err::DbFail, description) where the
// description classifies the failure and ends with SQLite's own text:
//   "Could not find file '(unknown)'."  missing file / cannot open
//   "The database file is corrupt: ..." corrupt, truncated or empty file
//   "Not a song database: ..."          a file that is not SQLite (Jet included)
//   "Disk or network I/O error: ..."    I/O failure
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "platform/db/BusyWait.h"
#include "platform/db/DatabaseLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

class Connection;

// A forward-only cursor over one statement's rows. Move-only; when destroyed
// or closed it gives the statement back to be run again (StatementCache.h).
class Recordset {
 public:
  Recordset() = default;
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  ~Recordset();

  bool AtEnd() const;   // ADO's EOF
  void MoveNext();
  void Close();

  int ColumnCount() const;
  QString ColumnName(int column) const;
  // A NULL column gives a null QVariant; text stays text ("0001" stays "0001").
  QVariant Value(int column) const;
  QVariant Value(const QString& columnName) const;  // without regard to case
  // The column as Value(column).toString() gives it, a text read straight
  // into the string: NULL gives a null string.
  QString Text(int column) const;
  bool IsNull(int column) const;
  bool IsText(int column) const;  // stored as text (not NULL, a number or a blob)
  // The UTF-8 bytes of a column stored as text, valid until the next
  // MoveNext; empty for any other.
  QByteArrayView Utf8(int column) const;

 private:
  friend class Connection;
  Recordset(sqlite3_stmt* statement, QString sql);
  void Step();
  void RequireColumn(int column) const;
  sqlite3_stmt* statement_ = nullptr;
  QString sql_;
  bool atEnd_ = true;
};

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // By data-source name (resolved through the registry) or, when the text names
  // an existing file, by that file.
  void Open(const QString& dataSource);
  void OpenFile(const QString& path);
  void Close();
  bool IsOpen() const;
  QString FilePath() const;
  // The file was opened read-only (its owner-write bit is off, or its disk
  // is mounted read-only).
  bool IsReadOnly() const { return readOnly_; }

  // Runs one statement with bound values; returns the number of rows changed.
  int Execute(const QString& sql, const QVariantList& params = {});
  Recordset Query(const QString& sql, const QVariantList& params = {});
  // First column of the first row, a null QVariant when there is no row.
  QVariant Scalar(const QString& sql, const QVariantList& params = {});
  qint64 LastInsertRowId() const;

  void Begin();
  void Commit();
  void Rollback();

  sqlite3* Handle() const { return db_; }
  // A number that no other opening of a file in this process had; 0 while closed.
  quint64 Opening() const { return db_ ? opening_ : 0; }

 private:
  sqlite3* db_ = nullptr;
  quint64 opening_ = 0;
  QString path_;
  bool readOnly_ = false;
  DatabaseLock lock_;
  std::unique_ptr<BusyWait> busy_;
};

// Commits when Commit() was called, else rolls back on scope exit.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// The file a data-source name stands for (its DBQ), "" when it is not registered.
QString ResolveDataSource(const QString& dataSource);

}  // namespace platform::db
