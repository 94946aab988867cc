#include "platform/db/DatabaseLock.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace platform::db {
namespace {

int OpenRetrying(const QByteArray& path, int flags) {
  int fd;
  do {
    fd = ::open(path.constData(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// An flock needs no write right: a lock file another user made (and this
// one may only read) locks as well as our own.
int OpenLockFile(const QString& databaseFile) {
  const QByteArray path = QFile::encodeName(LockFilePath(databaseFile));
  const int fd = OpenRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  return OpenRetrying(path, O_RDONLY | O_CLOEXEC);
}

bool TryFlock(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

QString LockFilePath(const QString& databaseFile) { return databaseFile + QStringLiteral(".lock"); }

DatabaseLock::~DatabaseLock() { Release(); }

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DatabaseLock& DatabaseLock::operator=(DatabaseLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DatabaseLock::LockShared(const QString& databaseFile, int waitMs) {
  Release();
  const int fd = OpenLockFile(databaseFile);
  if (fd < 0) return true;  // nowhere to keep a lock file: share without one
  // A replacement holds the exclusive lock only for a moment: poll briefly.
  for (int waited = 0;; waited += 20) {
    if (TryFlock(fd, LOCK_SH)) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK || waited >= waitMs) break;
    QThread::msleep(20);
  }
  ::close(fd);
  return false;
}

bool DatabaseLock::LockExclusive(const QString& databaseFile) {
  Release();
  const int fd = OpenLockFile(databaseFile);
  if (fd < 0) return false;
  if (!TryFlock(fd, LOCK_EX)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void DatabaseLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform::db
