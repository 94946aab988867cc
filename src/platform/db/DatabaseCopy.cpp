#include "platform/db/DatabaseCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseFileBytes.h"
#include "platform/fso/Fso.h"
#include "platform/fso/SystemError.h"
#include "platform/fso/TemporaryFile.h"

namespace platform::db {
namespace {

// A connection of this file's own: the copies must not take the shared lock
// (the caller of KeepCopy holds it exclusively).
class Handle {
 public:
  Handle(const QString& path, int flags) : path_(path) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // Checks of a copy read the title index, which sorts in Thai order.
    RegisterSqlFunctions(db_);
  }
  ~Handle() { sqlite3_close_v2(db_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  sqlite3* get() const { return db_; }
  // The handle's message only where rc is its own code (a backup step's is not).
  [[noreturn]] void Fail(int rc) const {
    const bool own = db_ && (sqlite3_errcode(db_) & 0xff) == (rc & 0xff);
    const QString message = own ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    RaiseSqlite(nullptr, rc, path_ + QStringLiteral(": ") + message);
  }

 private:
  sqlite3* db_ = nullptr;
  QString path_;
};

// Every page of source into target; a writer of the source makes the backup
// start over, so the copy is one consistent state of the database.
void CopyPages(sqlite3* source, const Handle& target) {
  sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source, "main");
  if (!backup) target.Fail(sqlite3_errcode(target.get()));
  int rc;
  for (int waited = 0;; waited += 20) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc == SQLITE_OK) continue;
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) break;
    if (waited >= 5000) break;
    sqlite3_sleep(20);
  }
  const int finish = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) target.Fail(rc);
  if (finish != SQLITE_OK) target.Fail(finish);
}

// The system's failure writing file, under its classic number (a full
// disk is 61, never a refusal).
[[noreturn]] void RaiseWriteFailure(int code, const QString& file) {
  const long number = NumberOfErrno(code);
  Raise(number, DefaultDescription(number) + QStringLiteral(": ") + file + QStringLiteral(": ") +
                    QString::fromLocal8Bit(std::strerror(code)));
}

// Every byte of data appended to fd, or the system's failure.
void WriteAll(int fd, const char* data, qint64 length, const QString& file) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, size_t(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseWriteFailure(n < 0 ? errno : ENOSPC, file);
    data += n;
    length -= n;
  }
}

// Runs the keeping of a copy into folder; when it fails, a folder it made
// goes again (empty by then: the copy's hidden file went with the failure).
template <class Body>
QString InKeptFolder(const QString& folder, Body body) {
  const bool existed = QFileInfo(folder).isDir();
  try {
    return body();
  } catch (...) {
    if (!existed) QDir().rmdir(folder);
    throw;
  }
}

// The extended attributes of original (a POSIX ACL is one of them) given to
// copy, as far as this user may set them: a name the system keeps to itself
// (security.*, trusted.* for a user) or a file system without them is
// skipped, not a failure.
void CopyExtendedAttributes(const QByteArray& original, const QByteArray& copy) {
  const ssize_t length = ::listxattr(original.constData(), nullptr, 0);
  if (length <= 0) return;
  QByteArray names(length, '\0');
  const ssize_t listed = ::listxattr(original.constData(), names.data(), size_t(names.size()));
  if (listed <= 0) return;
  for (const QByteArray& name : names.left(listed).split('\0')) {
    if (name.isEmpty()) continue;
    const ssize_t size = ::getxattr(original.constData(), name.constData(), nullptr, 0);
    if (size < 0) continue;
    QByteArray value(size, '\0');
    const ssize_t read = ::getxattr(original.constData(), name.constData(), value.data(), size_t(value.size()));
    if (read < 0) continue;
    ::setxattr(copy.constData(), name.constData(), value.constData(), size_t(read), 0);
  }
}

// A kept copy is the original's in who may read it: its owner (where this
// user may give it), its permission bits, ACL and extended attributes.
void TakeAttributesOf(const QString& original, const QString& copy) {
  const QByteArray from = QFile::encodeName(original);
  const QByteArray to = QFile::encodeName(copy);
  struct stat status {};
  if (::stat(from.constData(), &status) != 0) return;
  if (::chown(to.constData(), status.st_uid, status.st_gid) != 0)
    (void)::chown(to.constData(), uid_t(-1), status.st_gid);  // at least the group, where this user is in it
  ::chmod(to.constData(), status.st_mode & 07777);
  CopyExtendedAttributes(from, to);
}

// Writes source's pages into a hidden new file beside target, made through
// the file-system object (an unwritable folder fails there), and gives it
// target's name once whole; a failure or a kill never touches target. With
// an original, the file has the original's attributes before a page of it
// is written.
void BackupInto(sqlite3* source, const QString& target, bool overwrite, const QString& original = QString()) {
  const QFileInfo info(target);
  const std::unique_ptr<TemporaryFile> temp =
      fso().CreateTemporaryFile(info.absolutePath(), QStringLiteral(".") + info.fileName() + QLatin1Char('.'),
                                QStringLiteral(".tmp"));
  if (!original.isEmpty()) TakeAttributesOf(original, temp->path());
  {
    Handle copy(temp->path(), SQLITE_OPEN_READWRITE);
    // A new file that nobody else knows, synced whole before it takes its
    // name: its own journal and syncs would only cost time.
    sqlite3_exec(copy.get(), "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    CopyPages(source, copy);
    // A copy of a library in WAL mode reads on its own, with no WAL beside it.
    sqlite3_exec(copy.get(), "SELECT count(*) FROM sqlite_master; PRAGMA journal_mode = DELETE", nullptr, nullptr,
                 nullptr);
  }
  try {
    temp->Publish(target, overwrite);
  } catch (const BasicError& e) {
    // A full disk met at the sync stays one.
    const long number =
        e.number() == err::FileAlreadyExists || e.number() == err::DiskFull ? e.number() : err::PermissionDenied;
    Raise(number, target + QStringLiteral(": ") + e.description());
  }
}

}  // namespace

void BackupTo(Connection& source, const QString& target) {
  if (!source.IsOpen()) Raise(err::DbFail, FailureDescription(FailureKind::Missing, target));
  if (QFileInfo(target).isDir())
    Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + target);
  BackupInto(source.Handle(), target, true);
}

void RemoveCopyLeftovers(const QString& folder, const QString& prefix) {
  const QString start = QStringLiteral(".") + prefix;
  TemporaryFile::RemoveLeftovers(fso().Resolve(folder), [&start](const QString& name) {
    return name.startsWith(start) && name.endsWith(QLatin1String(".tmp"));
  });
}

QString NewKeptCopyPath(const QString& folder, const QString& prefix, const QDateTime& now) {
  if (!NewFolder(folder))
    Raise(err::PathNotFound, DefaultDescription(err::PathNotFound) + QStringLiteral(": ") + folder);
  // What earlier runs killed while keeping a copy left: their hidden files.
  RemoveCopyLeftovers(folder, prefix);
  FileSystem::RemovePartialCopies(folder);
  const QString stem = folder + QLatin1Char('/') + prefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString kept = stem + QStringLiteral(".mdb");
  for (int n = 2; QFileInfo::exists(kept); ++n) kept = stem + QStringLiteral("-%1.mdb").arg(n);
  return kept;
}

QString KeepCopy(const QString& databaseFile, const QString& folder, const QString& prefix, const QDateTime& now) {
  return InKeptFolder(folder, [&] {
    const QString kept = NewKeptCopyPath(folder, prefix, now);
    // Byte for byte: SQLite would copy the pages of a damaged database that
    // it can take, but give the copy a header of its own, and the pages that
    // do not read make no copy at all. Through a hidden copy that takes the
    // name when whole, on the disk before the caller replaces the file. The
    // bytes are read through SQLite's file all the same, never a descriptor
    // of this code's own.
    const DatabaseFileBytes file(databaseFile);
    const qint64 size = file.Size();
    if (size < 0) Raise(err::DbFail, databaseFile + QStringLiteral(": the database file cannot be read"));
    CopyHooks hooks;
    hooks.read = [&](char* buffer, qint64 length, qint64 offset) -> qint64 {
      const qint64 n = qMax<qint64>(0, qMin(length, size - offset));
      if (n > 0 && !file.ReadInto(buffer, int(n), offset)) {
        errno = EIO;
        return -1;
      }
      return n;
    };
    fso().CopyFileChunked(databaseFile, kept, false, hooks);
    TakeAttributesOf(databaseFile, kept);
    fso().SyncFileSystem(kept);
    return kept;
  });
}

QString KeepLockedCopy(sqlite3* lockedHandle, const QString& databaseFile, const QString& folder,
                       const QString& prefix, const QDateTime& now) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(lockedHandle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    Raise(err::DbFail, databaseFile + QStringLiteral(": the database file cannot be read"));
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
    Raise(err::DbFail, databaseFile + QStringLiteral(": the database file cannot be read"));
  return InKeptFolder(folder, [&] {
    const QString kept = NewKeptCopyPath(folder, prefix, now);
    const QFileInfo info(kept);
    const std::unique_ptr<TemporaryFile> temp =
        fso().CreateTemporaryFile(info.absolutePath(), QStringLiteral(".") + info.fileName() + QLatin1Char('.'),
                                  QStringLiteral(".tmp"));
    TakeAttributesOf(databaseFile, temp->path());
    // Unbuffered, each write's result seen: the last one is never left to a
    // close that cannot report it.
    const int out = ::open(QFile::encodeName(temp->path()).constData(), O_WRONLY | O_CLOEXEC);
    if (out < 0) RaiseWriteFailure(errno, kept);
    try {
      QByteArray chunk(4 << 20, Qt::Uninitialized);
      for (sqlite3_int64 offset = 0; offset < size; offset += chunk.size()) {
        const int length = int(qMin<sqlite3_int64>(chunk.size(), size - offset));
        if (file->pMethods->xRead(file, chunk.data(), length, offset) != SQLITE_OK)
          Raise(err::DbFail, databaseFile + QStringLiteral(": the database file cannot be read"));
        WriteAll(out, chunk.constData(), length, kept);
      }
    } catch (...) {
      ::close(out);
      throw;
    }
    if (::close(out) != 0 && errno != EINTR) RaiseWriteFailure(errno, kept);
    try {
      temp->Publish(kept, false);
    } catch (const BasicError& e) {
      // A full disk met at the sync stays one.
      const long number =
          e.number() == err::FileAlreadyExists || e.number() == err::DiskFull ? e.number() : err::PermissionDenied;
      Raise(number, kept + QStringLiteral(": ") + e.description());
    }
    return kept;
  });
}

QString KeepCopyThrough(sqlite3* handle, const QString& databaseFile, const QString& folder, const QString& prefix,
                        const QDateTime& now) {
  return InKeptFolder(folder, [&] {
    const QString kept = NewKeptCopyPath(folder, prefix, now);
    BackupInto(handle, kept, false, databaseFile);
    return kept;
  });
}

}  // namespace platform::db
