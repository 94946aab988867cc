#include "platform/db/LibraryFileState.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/db/Connection.h"
#include "platform/fso/FileSystemKind.h"
#include "platform/fso/FolderStamp.h"

namespace platform::db {
namespace {

// The file's first 100 bytes as SQLite's own handle reads them (SQLite's
// locks are the handle's: a read beside it could drop them).
bool ReadFileHeader(sqlite3* db, unsigned char (&header)[100]) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return false;
  return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK;
}

std::uint32_t BigEndian32(const unsigned char* at) {
  return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

// The state, with SQLite's lock held by the caller.
std::optional<LibraryFileState> ReadUnderLock(sqlite3* handle, const QString& path) {
  unsigned char header[100];
  struct stat info;
  // Bytes 18 and 19 are 2 in write-ahead-log mode.
  if (!ReadFileHeader(handle, header) || header[18] != 1 || header[19] != 1 ||
      ::stat(QFile::encodeName(path).constData(), &info) != 0)
    return std::nullopt;
  LibraryFileState s;
  s.device = std::uint64_t(info.st_dev);
  s.inode = std::uint64_t(info.st_ino);
  s.size = std::uint64_t(info.st_size);
  s.modifiedSeconds = info.st_mtim.tv_sec;
  s.modifiedNanoseconds = info.st_mtim.tv_nsec;
  s.changedSeconds = info.st_ctim.tv_sec;
  s.changedNanoseconds = info.st_ctim.tv_nsec;
  s.changeCounter = BigEndian32(header + 24);
  s.pages = BigEndian32(header + 28);
  // Proof only where a later change moves the times: on a file system that
  // moves them with every change, and past the clock's grain of this read
  // (a write within it may leave them as they are).
  if (!FileSystemKind::MovesTimesOnEveryChangeAt(QFile::encodeName(path).constData()) ||
      !FolderStamp::SettledTime(s.modifiedSeconds) || !FolderStamp::SettledTime(s.changedSeconds))
    return std::nullopt;
  return s;
}

}  // namespace

std::optional<LibraryFileState> LibraryFileState::Of(Connection& db) {
  sqlite3* handle = db.Handle();
  const QString path = db.FilePath();
  if (!handle || path.isEmpty() || !sqlite3_get_autocommit(handle)) return std::nullopt;
  if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
  std::optional<LibraryFileState> state;
  // A read takes SQLite's read lock: no commit lands while the header is read.
  if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
    state = ReadUnderLock(handle, path);
  sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  return state;
}

std::optional<LibraryFileState> LibraryFileState::WithinTransaction(Connection& db) {
  sqlite3* handle = db.Handle();
  const QString path = db.FilePath();
  if (!handle || path.isEmpty() || sqlite3_get_autocommit(handle)) return std::nullopt;
  // The transaction's first read takes the read lock, if a write has not.
  if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    return std::nullopt;
  return ReadUnderLock(handle, path);
}

bool LibraryFileState::OneCommitApart(const LibraryFileState& before, const LibraryFileState& after) {
  return before.device == after.device && before.inode == after.inode &&
         after.changeCounter == before.changeCounter + 1;
}

}  // namespace platform::db
