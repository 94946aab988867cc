#include "platform/db/DatabaseLock.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

#include "platform/fso/PathCase.h"

namespace platform::db {
namespace {

int OpenRetrying(const QByteArray& path, int flags) {
  int fd;
  do {
    fd = ::open(path.constData(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The lock file's name in the letters the disk keeps: where a file system
// ignores letter case, another spelling would be another file to the
// system's locks (FUSE), which would not exclude ours.
QByteArray LockFileName(const QString& databaseFile) {
  return QFile::encodeName(pathcase::AsOnDisk(LockFilePath(pathcase::AsOnDisk(databaseFile))));
}

// An flock needs no write right: a lock file another user made (and this
// one may only read) locks as well as our own.
int OpenLockFile(const QByteArray& path) {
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

// True while path still names the lock file open as fd: the last holder
// removes the file when it lets go (Release), so a lock taken on a file
// that went meanwhile locks nothing and is taken again on the new one.
bool StillNamed(int fd, const QByteArray& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Takes operation on the lock file at path, polling up to waitMs while
// another holder keeps it; the descriptor, or -1, with opened telling
// whether the lock file could be opened at all.
int LockAt(const QByteArray& path, int operation, int waitMs, bool* opened) {
  for (int waited = 0;;) {
    const int fd = OpenLockFile(path);
    *opened = fd >= 0;
    if (fd < 0) return -1;
    while (!TryFlock(fd, operation)) {
      if (errno != EWOULDBLOCK || waited >= waitMs) {
        ::close(fd);
        return -1;
      }
      // A replacement holds the exclusive lock only for a moment: poll briefly.
      QThread::msleep(20);
      waited += 20;
    }
    if (StillNamed(fd, path)) return fd;
    ::close(fd);
  }
}

// The locks this process holds, by their descriptors, for LetGoOfAllAtEnd.
struct HeldLocks {
  std::mutex lock;
  std::map<int, QByteArray> files;
};

HeldLocks& Held() {
  // Never destroyed: a program's end may ask for it after static destructors.
  static auto* held = new HeldLocks;
  return *held;
}

void NoteHeld(int fd, const QByteArray& path) {
  HeldLocks& held = Held();
  const std::lock_guard<std::mutex> guard(held.lock);
  held.files[fd] = path;
}

void NoteLetGo(int fd) {
  HeldLocks& held = Held();
  const std::lock_guard<std::mutex> guard(held.lock);
  held.files.erase(fd);
}

}  // namespace

QString LockFilePath(const QString& databaseFile) { return databaseFile + QStringLiteral(".lock"); }

DatabaseLock::~DatabaseLock() { Release(); }

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::exchange(other.path_, {})) {}

DatabaseLock& DatabaseLock::operator=(DatabaseLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

bool DatabaseLock::LockShared(const QString& databaseFile, int waitMs) {
  Release();
  const QByteArray path = LockFileName(databaseFile);
  bool opened = false;
  const int fd = LockAt(path, LOCK_SH, waitMs, &opened);
  if (fd >= 0) {
    fd_ = fd;
    path_ = path;
    NoteHeld(fd_, path_);
    return true;
  }
  // Nowhere to keep a lock file: share without one.
  return !opened;
}

bool DatabaseLock::LockExclusive(const QString& databaseFile) {
  Release();
  const QByteArray path = LockFileName(databaseFile);
  bool opened = false;
  const int fd = LockAt(path, LOCK_EX, 0, &opened);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = path;
  NoteHeld(fd_, path_);
  return true;
}

void DatabaseLock::Release() {
  if (fd_ < 0) return;
  NoteLetGo(fd_);
  // The last holder takes the lock file with it: nothing stays beside a
  // database (or a copy of one) that nobody has open. Only a holder that
  // can have the file alone removes it, still holding it, so that whoever
  // opened it meanwhile finds it gone once locked and takes the new one.
  // A file this user may not remove (another user's) stays.
  if (TryFlock(fd_, LOCK_EX) && StillNamed(fd_, path_)) ::unlink(path_.constData());
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

void DatabaseLock::LetGoOfAllAtEnd() {
  HeldLocks& held = Held();
  const std::lock_guard<std::mutex> guard(held.lock);
  // Every lock let go first (several of this process may share one file),
  // then the file removed by whoever finds it alone, as Release does. The
  // descriptors stay open: threads of the ending process may still name them.
  for (const auto& [fd, path] : held.files) ::flock(fd, LOCK_UN);
  for (const auto& [fd, path] : held.files)
    if (TryFlock(fd, LOCK_EX)) {
      if (StillNamed(fd, path)) ::unlink(path.constData());
      ::flock(fd, LOCK_UN);
    }
  held.files.clear();
}

}  // namespace platform::db
