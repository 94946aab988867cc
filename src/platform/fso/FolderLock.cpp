/*
 * Locks a folder by opening it and taking an flock on that descriptor, which the FolderLock keeps
 * until it is destroyed or assigned over; closing the descriptor releases the lock.
 */
#include "platform/fso/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>

namespace platform {

std::optional<FolderLock> FolderLock::Shared(const QString& folder) { return Take(folder, LOCK_SH); }

std::optional<FolderLock> FolderLock::TryExclusive(const QString& folder) { return Take(folder, LOCK_EX | LOCK_NB); }

std::optional<FolderLock> FolderLock::Take(const QString& folder, int operation) {
  // An empty folder locks the current one, under the name ".".
  const QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int rc;
  do {
    // A signal interrupting the wait is retried rather than taken as a refusal.
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return FolderLock(path, fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    folder_ = std::move(other.folder_);
    // The source is left at -1 so that its destructor closes nothing.
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
