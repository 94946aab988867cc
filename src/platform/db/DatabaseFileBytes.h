#pragma once
// The bytes of a database file, read through SQLite's own handle of it.
//
// Record locks belong to the process: closing any descriptor of a file drops
// every lock the process holds on it, those of SQLite's open connections
// among them (a reader's lock gone lets another program take itself for the
// library's last user and remove its write-ahead log; a writer's, lets
// another program write at the same time). So no code of ours opens a
// descriptor of its own on a library file (nor on its -journal, -wal or
// -shm) while a connection may have it open: it reads through SQLite's
// file of a handle, whose descriptor SQLite keeps open as long as any
// connection of the process holds a lock on the file. stat() opens nothing
// and stays free to use.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_file;

namespace platform::db {

class DatabaseFileBytes {
 public:
  // The main database file of an open handle.
  explicit DatabaseFileBytes(sqlite3* handle);
  // The file at path, through a read-only handle of this object's own that
  // reads nothing of it as a database (any file opens, database or not).
  // Closed when the file cannot be opened.
  explicit DatabaseFileBytes(const QString& path);
  ~DatabaseFileBytes();
  DatabaseFileBytes(const DatabaseFileBytes&) = delete;
  DatabaseFileBytes& operator=(const DatabaseFileBytes&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // The handle the bytes are read through (this object's own, or the one given).
  sqlite3* Handle() const { return handle_; }
  // The file's length; -1 when the system cannot say.
  qint64 Size() const;
  // Up to length bytes from offset, fewer at the end of the file; none when
  // the system fails the read.
  std::optional<QByteArray> Read(qint64 offset, qint64 length) const;
  // Exactly length bytes at offset into data; false when the system fails
  // the read or the file ends before.
  bool ReadInto(char* data, int length, qint64 offset) const;

 private:
  sqlite3* handle_ = nullptr;
  bool own_ = false;
  sqlite3_file* file_ = nullptr;
};

// How a database file's length stands to what its header says.
enum class FileLength {
  Whole,              // every page the header names, and whole pages only
  ShortHeader,        // the file ends inside its 100-byte header
  PartPage,           // the file ends inside a page
  ShorterThanHeader,  // pages the header counts (with a count that holds) are missing
  Unknown,            // nothing to judge by: pages being written back from the log, a failed read
};

// The file's length against its header, read through SQLite's file of the
// handle inside a read transaction of it (a statement of it has read and the
// transaction is still open): a commit of another program writes the
// header's page count before the pages it names, so a judgement outside
// SQLite's read lock can take an intact file for one cut short. In
// write-ahead-log mode only a log with nothing in it keeps the file still
// (a checkpoint writes pages under a reader's feet).
FileLength LengthAgainstHeader(const DatabaseFileBytes& file, const QString& path);

// Called by LengthAgainstHeader between its read of the file's length and
// its read of the header, with the file's path, in tests only (another
// program commits there). Empty: none.
void SetBetweenLengthReadsForTests(std::function<void(const QString& path)> call);

}  // namespace platform::db
