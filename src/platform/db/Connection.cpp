#include "platform/db/Connection.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/HotJournal.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/StatementCache.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/registry/Registry.h"

namespace platform::db {
namespace {

constexpr int kBusyTimeoutMs = 5000;

QString DataSourceKey(const QString& name) { return QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\") + name; }

void Bind(sqlite3* db, sqlite3_stmt* statement, const QVariantList& params) {
  const int expected = sqlite3_bind_parameter_count(statement);
  if (params.size() != expected)
    Raise(err::DbFail, QStringLiteral("Wrong number of parameters: the statement takes %1, %2 given.")
                           .arg(expected)
                           .arg(params.size()));
  for (int i = 0; i < expected; ++i) {
    const QVariant& value = params.at(i);
    const int index = i + 1;
    int rc;
    switch (value.typeId()) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr: rc = sqlite3_bind_null(statement, index); break;
      case QMetaType::Bool: rc = sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0); break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar: rc = sqlite3_bind_int64(statement, index, value.toLongLong()); break;
      case QMetaType::ULong:
      case QMetaType::ULongLong: rc = sqlite3_bind_int64(statement, index, qint64(value.toULongLong())); break;
      case QMetaType::Double:
      case QMetaType::Float: rc = sqlite3_bind_double(statement, index, value.toDouble()); break;
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QDateTime: {
        const QByteArray text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        rc = sqlite3_bind_text64(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      case QMetaType::QDate: {
        const QByteArray text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        rc = sqlite3_bind_text64(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      default: {
        if (value.isNull() && value.typeId() != QMetaType::QString) {
          rc = sqlite3_bind_null(statement, index);
          break;
        }
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text64(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) RaiseSqlite(db, rc);
  }
}

// A new statement, checked: one statement only, none that writes a read-only file.
sqlite3_stmt* Prepare(sqlite3* db, const QString& sql, bool readOnly, const QString& path) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, &tail);
  if (rc != SQLITE_OK) RaiseSqlite(db, rc);
  if (!statement) Raise(err::DbFail, QStringLiteral("Command text was not set for the command object."));
  if (readOnly && !sqlite3_stmt_readonly(statement)) {
    sqlite3_finalize(statement);
    Raise(err::DbFail, QStringLiteral("The database file is read-only: ") + path);
  }
  // One statement only: a second one after ";" is refused, not ignored.
  for (const char* p = tail; p && *p; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      sqlite3_finalize(statement);
      Raise(err::DbFail, QStringLiteral("Characters found after end of SQL statement."));
    }
  }
  return statement;
}

// BEGIN, COMMIT and END: they write (take the write lock, write the journal
// back) though SQLite counts them as read-only statements.
bool IsTransactionStatement(const QString& sql) {
  const QString head = sql.trimmed().left(6).toUpper();
  return head.startsWith(QLatin1String("BEGIN")) || head.startsWith(QLatin1String("COMMIT")) ||
         head.startsWith(QLatin1String("END"));
}

}  // namespace

QString ResolveDataSource(const QString& dataSource) {
  const auto dbq = registry::QueryString(registry::Root::LocalMachine, DataSourceKey(dataSource),
                                         QStringLiteral("DBQ"));
  if (!dbq || dbq->isEmpty()) return {};
  return fso().Resolve(*dbq);
}

Connection::Connection() : busyBudgetMs_(kBusyTimeoutMs) {}

Connection::~Connection() { Close(); }

void Connection::Open(const QString& dataSource) {
  const bool registered = registry::KeyExists(registry::Root::LocalMachine, DataSourceKey(dataSource));
  if (registered) {
    const QString file = ResolveDataSource(dataSource);
    // A registration without a usable DBQ is what ODBC reports as "(unknown)".
    if (file.isEmpty()) Raise(err::DbFail, FailureDescription(FailureKind::Missing, QStringLiteral("DBQ is empty")));
    OpenFile(file);
    return;
  }
  if (fso().FileExists(dataSource)) {
    OpenFile(fso().Resolve(dataSource));
    return;
  }
  Raise(err::DbFail, QStringLiteral("Data source name not found and no default driver specified: ") + dataSource);
}

void Connection::OpenFile(const QString& given) {
  // The file in the letters its disk keeps: where the disk ignores letter
  // case, every other spelling is a file of its own to the system's locks
  // and caches (FUSE), which SQLite's locking between programs relies on.
  const QString path = pathcase::AsOnDisk(given);
  Close();
  // A file with the journal of a write killed half-way is judged only once
  // the journal is rolled back (under the shared lock).
  const bool interrupted = QFileInfo::exists(JournalPath(path));
  if (!interrupted) CheckDatabaseFile(path);
  DatabaseLock lock;
  if (!lock.LockShared(path, kBusyTimeoutMs))
    Raise(err::DbFail, path + QStringLiteral(": the database is being replaced by another program (database is locked)"));
  const WriteRefusal refusal = fso().WhyCannotWrite(path);
  const bool readOnly = refusal != WriteRefusal::None;
  if (interrupted) {
    if (!readOnly) RollBackInterruptedWrite(path);
    CheckDatabaseFile(path);
  }
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(path);
  int rc = sqlite3_open_v2(name.constData(), &db,
                           (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](int code) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    sqlite3_close_v2(db);
    RaiseSqlite(nullptr, code, path + QStringLiteral(": ") + message);
  };
  if (rc != SQLITE_OK) fail(rc);
  sqlite3_extended_result_codes(db, 1);
  // Whether another program holds the library is answered within the
  // opening's own wait; the statements after it wait their whole budget.
  auto busy = std::make_unique<BusyWait>(std::min(busyBudgetMs_, kBusyTimeoutMs));
  busy->Install(db);
  // The probe, first of all: reads the first page and the schema, so a
  // damaged or foreign file, or one another program holds locked, fails here
  // once and not at each statement after it.
  sqlite3_stmt* probe = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(probe);
    if (rc == SQLITE_ROW) rc = SQLITE_OK;
  }
  sqlite3_finalize(probe);
  if (rc != SQLITE_OK) fail(rc);
  busy->SetBudget(busyBudgetMs_);
  // Whole-library lists sort 100,000 rows: a 32 MB page cache and sorting in
  // memory keep that off the disk.
  sqlite3_exec(db, "PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  rc = RegisterSqlFunctions(db);
  if (rc != SQLITE_OK) fail(rc);
  static quint64 openings = 0;
  db_ = db;
  opening_ = ++openings;
  path_ = path;
  refusal_ = refusal;
  lock_ = std::move(lock);
  busy_ = std::move(busy);
  statements::Keep(db_);
}

void Connection::Close() {
  if (db_) statements::Forget(db_);
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  busy_.reset();
  path_.clear();
  refusal_ = WriteRefusal::None;
  lock_.Release();
}

bool Connection::IsOpen() const { return db_ != nullptr; }

QString Connection::FilePath() const { return path_; }

namespace {

// The descriptor this process already holds on the file (SQLite's own),
// found by the file's device and inode; -1 when there is none. Never one
// opened here: closing any descriptor of a file drops every lock the process
// holds on it, SQLite's among them.
int HeldDescriptorOf(const QString& path) {
  struct stat wanted;
  if (::stat(QFile::encodeName(path).constData(), &wanted) != 0 || !S_ISREG(wanted.st_mode)) return -1;
  DIR* open = ::opendir("/proc/self/fd");
  if (!open) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(open)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    struct stat held;
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(open)) continue;
    if (::fstat(int(fd), &held) == 0 && held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino) {
      found = int(fd);
      break;
    }
  }
  ::closedir(open);
  return found;
}

}  // namespace

void Connection::ReadFileAhead() const {
  if (!db_ || path_.isEmpty()) return;
  const int fd = HeldDescriptorOf(path_);
  if (fd < 0) return;
  struct stat info;
  constexpr off_t kLimit = off_t(512) << 20;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLimit) {
    // Marked as read front to back (a wider read-ahead window); each request
    // is cut to that window by the system, so the file is asked for in
    // pieces no larger. Each returns once its reads are under way. Advice
    // only: the descriptor's offset and locks stay as they are.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr off_t kPiece = off_t(256) << 10;
    for (off_t at = 0; at < info.st_size; at += kPiece) ::posix_fadvise(fd, at, kPiece, POSIX_FADV_WILLNEED);
    // SQLite's later reads are its own again: single pages anywhere.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
  }
}

Recordset Connection::Query(const QString& sql, const QVariantList& params) {
  for (int attempt = 0;; ++attempt) {
    try {
      return QueryOnce(sql, params);
    } catch (const BasicError& e) {
      const LockAnswer answer = AnswerLock(sql, attempt);
      if (answer == LockAnswer::Retry) continue;
      if (answer == LockAnswer::Declined) throw LockDeclined(e.number(), e.description());
      throw;
    }
  }
}

LockAnswer Connection::AnswerLock(const QString& sql, int attempt) {
  if (!lockAnswer_ || unlessLocked_ || !db_ || !LastFailureWasLock()) return LockAnswer::GiveUp;
  // Inside a transaction a statement that failed may have left it half
  // done: only the transaction's own beginning and end run again.
  if (!sqlite3_get_autocommit(db_) && !IsTransactionStatement(sql)) return LockAnswer::GiveUp;
  return lockAnswer_(attempt, lastWrites_);
}

Recordset Connection::QueryOnce(const QString& sql, const QVariantList& params) {
  if (!db_) Raise(err::DbFail, QStringLiteral("Operation is not allowed when the object is closed."));
  // A text run before was checked when it was first prepared.
  sqlite3_stmt* statement = statements::Take(db_, sql);
  if (!statement) statement = Prepare(db_, sql, IsReadOnly(), path_);
  try {
    Bind(db_, statement, params);
  } catch (...) {
    statements::GiveBack(statement, sql);
    throw;
  }
  const bool writes = !sqlite3_stmt_readonly(statement) || IsTransactionStatement(sql);
  lastWrites_ = writes;
  try {
    return Recordset(statement, sql);
  } catch (const BasicError&) {
    if (!WriteRefused(writes)) throw;
    RaiseWriteRefused();
  }
}

WriteRefusal Connection::ProbeWrite() {
  if (!db_ || IsReadOnly() || !sqlite3_get_autocommit(db_)) return refusal_;
  // Held by another program: the write that follows waits its turn; the
  // probe does not wait too.
  sqlite3_busy_handler(db_, nullptr, nullptr);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    int version = 0;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
      version = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const QByteArray write = "PRAGMA user_version = " + QByteArray::number(version);
    rc = sqlite3_exec(db_, write.constData(), nullptr, nullptr, nullptr);
  }
  const bool refused = rc != SQLITE_OK && WriteRefused(true);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  busy_->Install(db_);
  if (refused) MarkReadOnly();
  return refusal_;
}

bool Connection::WriteRefused(bool writes) const {
  const int code = sqlite3_extended_errcode(db_) & 0xff;
  return code == SQLITE_READONLY || (code == SQLITE_CANTOPEN && writes);
}

void Connection::MarkReadOnly() {
  const WriteRefusal why = fso().WhyCannotWrite(path_);
  refusal_ = why == WriteRefusal::None ? WriteRefusal::Refused : why;
  // The statements kept were checked for a writable file.
  statements::Forget(db_);
  statements::Keep(db_);
}

void Connection::RaiseWriteRefused() {
  const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
  MarkReadOnly();
  Raise(err::DbFail, QStringLiteral("The database file is read-only: ") + path_ + QStringLiteral(" (") + message +
                         QLatin1Char(')'));
}

void Connection::SetBusyBudget(int ms) {
  if (ms == busyBudgetMs_) return;
  busyBudgetMs_ = ms;
  if (busy_) busy_->SetBudget(ms);
}

bool Connection::LastFailureWasLock() const {
  if (!db_) return false;
  const int code = sqlite3_extended_errcode(db_) & 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool Connection::UnlessLocked(const std::function<void()>& body) {
  if (!db_) Raise(err::DbFail, QStringLiteral("Operation is not allowed when the object is closed."));
  const bool outside = sqlite3_get_autocommit(db_) != 0;
  // The connection's own wait again, however the body ends.
  struct Reinstall {
    Connection& connection;
    ~Reinstall() {
      if (connection.db_ && connection.busy_) connection.busy_->Install(connection.db_);
    }
  } reinstall{*this};
  sqlite3_busy_handler(db_, nullptr, nullptr);
  unlessLocked_ = true;
  try {
    body();
    unlessLocked_ = false;
  } catch (const BasicError&) {
    unlessLocked_ = false;
    if (!LastFailureWasLock()) throw;
    if (outside && db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

int Connection::Execute(const QString& sql, const QVariantList& params) {
  Recordset rows = Query(sql, params);
  while (!rows.AtEnd()) rows.MoveNext();
  return sqlite3_changes(db_);
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& params) {
  Recordset rows = Query(sql, params);
  if (rows.AtEnd() || rows.ColumnCount() == 0) return {};
  return rows.Value(0);
}

qint64 Connection::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

// IMMEDIATE: the transaction takes the write lock at once (waiting its turn),
// so a read early in it can never leave it unable to write later.
void Connection::Begin() { Execute(QStringLiteral("BEGIN IMMEDIATE")); }
void Connection::Commit() { Execute(QStringLiteral("COMMIT")); }
bool Connection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }
void Connection::Rollback() {
  if (db_ && !sqlite3_get_autocommit(db_)) Execute(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.Begin(); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    connection_.Rollback();
  } catch (...) {
    // A failed rollback leaves SQLite rolling back on its own.
  }
}

void Transaction::Commit() {
  connection_.Commit();
  done_ = true;
}

}  // namespace platform::db
