#include "platform/atomicfile/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/basic/BasicError.h"

namespace platform {
namespace {

long ErrnoToNumber(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    default: return err::PathFileAccessError;
  }
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool ReadFd(int fd, QByteArray* out) {
  out->clear();
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out->reserve(qsizetype(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->append(buffer, qsizetype(n));
  }
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const QString& path, QByteArray* content) {
  content->clear();
  const QByteArray native = QFile::encodeName(path);
  Fd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR;
  return ReadFd(fd.get(), content);
}

AtomicUpdateResult AtomicUpdate(const QString& path, const std::function<bool(QByteArray&)>& edit,
                                unsigned createMode) {
  AtomicUpdateResult result;
  const QByteArray native = QFile::encodeName(path);
  Fd fd;
  struct stat st {};
  // Lock the file itself. A writer that waited may find that another one has
  // meanwhile renamed a new file into place: it then locks that one instead.
  // Each retry follows another writer's completed update, so this ends.
  for (;;) {
    fd.reset(::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, createMode));
    if (fd.get() < 0 && (errno == EACCES || errno == EROFS))
      fd.reset(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      result.errorNumber = ErrnoToNumber(errno);
      return result;
    }
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        result.errorNumber = err::PathFileAccessError;
        return result;
      }
    }
    struct stat current {};
    if (::fstat(fd.get(), &st) != 0) {
      result.errorNumber = err::PathFileAccessError;
      return result;
    }
    if (::stat(native.constData(), &current) == 0 && current.st_ino == st.st_ino && current.st_dev == st.st_dev)
      break;
    fd.reset();
  }
  if (!S_ISREG(st.st_mode)) {
    result.errorNumber = err::PathFileAccessError;
    return result;
  }
  // Read-only is the owner-write bit, checked here so that root sees it too.
  if ((st.st_mode & S_IWUSR) == 0) {
    result.errorNumber = err::PermissionDenied;
    return result;
  }
  QByteArray content;
  if (!ReadFd(fd.get(), &content)) {
    result.errorNumber = err::PathFileAccessError;
    return result;
  }
  if (!edit(content)) {
    result.ok = true;
    return result;
  }

  QByteArray temp = native + ".tmp-XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) {
    result.errorNumber = ErrnoToNumber(errno);
    return result;
  }
  int failure = 0;
  if (!WriteAll(out.get(), content) || ::fsync(out.get()) != 0) failure = errno ? errno : EIO;
  // A disk that keeps no modes (FAT32 through FUSE answers ENOSYS) has none to keep.
  if (!failure && ::fchmod(out.get(), st.st_mode & 07777) != 0 && errno != ENOSYS && errno != EOPNOTSUPP)
    failure = errno ? errno : EIO;
  if (!failure && ::geteuid() == 0) {
    // Root keeps the file's owner; a failure here is not worth losing the write.
    [[maybe_unused]] const int ignored = ::fchown(out.get(), st.st_uid, st.st_gid);
  }
  if (!failure && ::rename(temp.constData(), native.constData()) != 0) failure = errno ? errno : EIO;
  if (failure) {
    result.errorNumber = ErrnoToNumber(failure);
    ::unlink(temp.constData());
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace platform
