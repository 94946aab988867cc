#pragma once
// The song database over SQLite, standing in for ODBC + ADO.
//
// A Connection opens by data-source name ("velmo": the registry record's DBQ,
// looked up through fso's case-insensitive resolution) or by file, read-write
// and never creating, and runs a probe query at once, so that a missing file,
// a text file, a truncated file or an Access/Jet file fails at the open.
// Rollback journal; a statement that meets another program's lock waits up
// to 5 s for its turn (BusyWait.h), or the budget its owner sets. Every value is bound as a parameter; a
// statement is prepared once per text and kept for its next run.
// Registered on every connection: val(x) (whole numbers come back as
// integers), the collation THAI for ORDER BY.
// A file this user cannot change (FileSystem::WhyCannotWrite: a read-only
// disk, the owner-write bit off, a file of another user, a folder where no
// journal can be made) opens read-only: reads work, every write fails with
// "The database file is read-only: <file>" and nothing reaches the file. A
// write the system refuses later all the same (SQLITE_READONLY, or a journal
// that cannot be made) fails with that text too and makes the connection
// read-only from then on.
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
#include <functional>
#include <memory>

#include "platform/basic/BasicError.h"
#include "platform/db/BusyWait.h"
#include "platform/db/DatabaseLock.h"
#include "platform/fso/Fso.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

class Connection;

// What the owner of a connection answers when a statement met another
// program's lock past the wait (SetLockAnswer).
enum class LockAnswer {
  GiveUp,   // the statement fails as it would have
  Retry,    // the statement runs again (and may wait again)
  Declined  // the user chose not to wait: the statement fails with LockDeclined
};

// The failure of a statement whose wait for another program's lock the user
// declined (LockAnswer::Declined): the same number and description as the
// lock's failure, already said to the user.
class LockDeclined : public BasicError {
 public:
  using BasicError::BasicError;
};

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
  // Asks the system to bring the whole database file into its cache now, in
  // large reads front to back, and returns at once. For a statement about to
  // walk a table whose pages lie all through the file: from a cold disk one
  // pass costs far less than its pages read one by one. A file over 512 MiB,
  // or one that cannot be opened, is left alone.
  void ReadFileAhead() const;
  // Asks SQLite whether the file takes a write: the header is written and
  // rolled back at once (the journal made and the write lock taken as any
  // change would; nothing reaches the file). A refusal makes the connection
  // read-only (as a refused write does). Never waits for another program's
  // lock, and does nothing inside a transaction or on a read-only
  // connection. Returns WhyReadOnly().
  WriteRefusal ProbeWrite();
  // The connection takes no writes, and why (None while it does).
  bool IsReadOnly() const { return refusal_ != WriteRefusal::None; }
  WriteRefusal WhyReadOnly() const { return refusal_; }

  // How long a statement waits for another program's lock before it fails
  // "database is locked" (5 s unless set); kept for later openings.
  void SetBusyBudget(int ms);
  // Runs body without waiting for another program's lock: true when it ran,
  // false when the lock was held (a write it began is rolled back, nothing of
  // it reaches the file). Any other failure propagates. Outside a transaction.
  bool UnlessLocked(const std::function<void()>& body);
  // True when the last failure on this connection was another program's lock.
  bool LastFailureWasLock() const;
  // Asked each time a statement failed because another program held the
  // lock past the wait, where running it again is sound: outside a
  // transaction, or the transaction's own BEGIN or COMMIT. attempt counts
  // the statement's failed runs from 0; writes tells a write from a read.
  // Never asked inside UnlessLocked. An empty answer gives up at once.
  using LockAnswerer = std::function<LockAnswer(int attempt, bool writes)>;
  void SetLockAnswer(LockAnswerer answer) { lockAnswer_ = std::move(answer); }

  // Runs one statement with bound values; returns the number of rows changed.
  int Execute(const QString& sql, const QVariantList& params = {});
  Recordset Query(const QString& sql, const QVariantList& params = {});
  // First column of the first row, a null QVariant when there is no row.
  QVariant Scalar(const QString& sql, const QVariantList& params = {});
  qint64 LastInsertRowId() const;

  void Begin();
  void Commit();
  void Rollback();
  // A transaction is open (begun and neither committed nor rolled back, by
  // the program or by SQLite itself after a failure).
  bool InTransaction() const;

  sqlite3* Handle() const { return db_; }
  // A number that no other opening of a file in this process had; 0 while closed.
  quint64 Opening() const { return db_ ? opening_ : 0; }

 private:
  sqlite3* db_ = nullptr;
  quint64 opening_ = 0;
  // A step just failed because the system refused a write (SQLITE_READONLY,
  // or a journal that cannot be made for a statement that writes).
  bool WriteRefused(bool writes) const;
  // The connection is read-only from now on, for the reason the file system
  // gives (Refused when it gives none).
  void MarkReadOnly();
  // MarkReadOnly, then raises the read-only failure.
  [[noreturn]] void RaiseWriteRefused();
  Recordset QueryOnce(const QString& sql, const QVariantList& params);
  // The owner's answer to a run of sql that just failed (LockAnswer::GiveUp
  // for any failure other than another program's lock).
  LockAnswer AnswerLock(const QString& sql, int attempt);

  QString path_;
  WriteRefusal refusal_ = WriteRefusal::None;
  DatabaseLock lock_;
  std::unique_ptr<BusyWait> busy_;
  int busyBudgetMs_;
  LockAnswerer lockAnswer_;
  bool unlessLocked_ = false;
  bool lastWrites_ = false;  // the statement run last writes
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
