#pragma once
// A bare SQLite handle for the files the upgrade works on outside the shared
// connection: the source (read only, never locked or created), the upgraded
// copy it builds, and the backup copy of the old target. Closes on scope exit.
#include <QString>

struct sqlite3;

namespace upgrade {

class SqliteFile {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };

  SqliteFile() = default;
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  // Opens the file; false (with error() set) when SQLite refuses it.
  bool Open(const QString& path, Mode mode);
  void Close();
  sqlite3* handle() const { return db_; }

  // Runs statements without values; false (with error() set) on the first failure.
  bool Exec(const QString& sql);
  // Writes this database, rebuilt, into the file at `path` (new or empty)
  // with pages of `pageBytes`, unsynced: one consistent state of it, read
  // under a read transaction.
  bool VacuumInto(const QString& path, int pageBytes);

  // The last failure: SQLite's result code and text.
  int errorCode() const { return errorCode_; }
  QString error() const { return error_; }

 private:
  bool Fail(int code);
  sqlite3* db_ = nullptr;
  int errorCode_ = 0;
  QString error_;
};

}  // namespace upgrade
