#include "platform/fso/FileLease.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

FileLease::FileLease(const QString& path) {
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return;
  // Without F_SETSIG a breaking open would send SIGIO, which ends a process
  // that does not handle it.
  held_ = ::fstat(fd_, &status_) == 0 && S_ISREG(status_.st_mode) && ::fcntl(fd_, F_SETSIG, SIGURG) == 0 &&
          ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0;
}

FileLease::~FileLease() {
  if (fd_ < 0) return;
  if (held_) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
  ::close(fd_);
}

}  // namespace platform
