#include "platform/fso/TemporaryFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <utility>

#include "platform/basic/BasicError.h"
#include "platform/fso/FolderLock.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/fso/SystemError.h"

namespace platform {

namespace {

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void RaiseErrno() { Raise(NumberOfErrno(errno)); }

QString RandomPart() {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString part;
  for (int i = 0; i < 6; ++i) part += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(62)]);
  return part;
}

bool TryLock(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// True while path still names the file open as fd (nobody removed or
// replaced it in between).
bool StillNamed(int fd, const QByteArray& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

QByteArray JournalOf(const QByteArray& path) { return path + "-journal"; }

// Removes path when it is a file whose lock is free; true when it went.
bool RemoveUnlocked(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool removed = false;
  // The lock is held while the name goes, so a writer that locks the file
  // after us finds its name gone and makes another.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && TryLock(fd) && StillNamed(fd, path)) {
    ::unlink(JournalOf(path).constData());
    removed = ::unlink(path.constData()) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace

TemporaryFile::TemporaryFile(const QString& folder, const QString& prefix, const QString& suffix) {
  const QString base = folder.isEmpty() ? QStringLiteral(".") : folder;
  for (int attempt = 0;; ++attempt) {
    path_ = base + QLatin1Char('/') + prefix + RandomPart() + suffix;
    const QByteArray name = Encoded(path_);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      RaiseErrno();
    }
    // A clean-up of another process may have taken the new file between
    // its creation and our lock: then it is gone and another name is made.
    if (TryLock(fd) && StillNamed(fd, name)) {
      lockFd_ = fd;
      return;
    }
    ::close(fd);
    if (attempt >= 100) Raise(err::PermissionDenied);
  }
}

TemporaryFile::TemporaryFile(const FolderLock& held, const QString& prefix, unsigned permissions) {
  for (int attempt = 0;; ++attempt) {
    const QString name = prefix + RandomPart();
    const int fd = ::openat(held.fd(), Encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            static_cast<mode_t>(permissions));
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      RaiseErrno();
    }
    path_ = held.folder() + QLatin1Char('/') + name;
    lockFd_ = fd;
    return;
  }
}

int TemporaryFile::TakeDescriptor() { return std::exchange(lockFd_, -1); }

TemporaryFile::~TemporaryFile() {
  if (!published_) {
    const QByteArray name = Encoded(path_);
    ::unlink(JournalOf(name).constData());
    ::unlink(name.constData());
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

void TemporaryFile::ReleaseLock() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

void TemporaryFile::Publish(const QString& target, bool overwrite) {
  // The bytes are on the disk before the name is: a power cut never leaves a
  // short file under the name, only the hidden one, which the next run clears.
  fso().SyncFile(lockFd_, target);
  PublishFlushed(target, overwrite);
  // And the new name itself survives a power cut once this returns.
  SyncNewNames(QFileInfo(target).absolutePath());
}

void TemporaryFile::SyncNewNames(const QString& folder) {
  try {
    fso().SyncFolder(folder);
  } catch (const BasicError& e) {
    ReportLateFailure(QStringLiteral("SyncFolder"), BasicError(e.number(), e.description() + QStringLiteral(": ") + folder));
  }
}

void TemporaryFile::PublishFlushed(const QString& target, bool overwrite, bool targetSeenMissing) {
  if (overwrite) {
    // A file replaced keeps its letters where the disk ignores case.
    const int failure = fso().Rename(path_, targetSeenMissing ? target : pathcase::AsOnDisk(target));
    if (failure != 0) Raise(NumberOfErrno(failure));
    published_ = true;
    return;
  }
  int failure = fso().RenameNoReplace(path_, target);
  if (failure == EINVAL || failure == ENOSYS || failure == EOPNOTSUPP) {
    // A file system that cannot rename without replacing (exFAT, FAT32,
    // NTFS through FUSE), nor always link: a plain rename once the name is
    // proven free. The choice of a free name is the caller's, under its
    // lock, so only a program that ignores our locks could take the name
    // in between.
    struct stat taken {};
    failure = ::lstat(Encoded(target).constData(), &taken) == 0 ? EEXIST : fso().Rename(path_, target);
  }
  if (failure == EEXIST) Raise(err::FileAlreadyExists);
  if (failure != 0) Raise(NumberOfErrno(failure));
  published_ = true;
}

int TemporaryFile::RemoveLeftovers(const QString& folder, const std::function<bool(const QString&)>& isOurs) {
  if (folder.isEmpty()) return 0;
  // Held while the files go: a run that keeps files waiting here unlocked
  // holds the folder, and one that starts now waits for the clean-up to end.
  const std::optional<FolderLock> held = FolderLock::TryExclusive(folder);
  if (!held) return 0;
  const QDir dir(folder);
  int removed = 0;
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QByteArray path = Encoded(dir.filePath(name));
    // A journal goes with its file; alone, when its file went: nobody can
    // be writing through it then.
    const QString journal = QStringLiteral("-journal");
    if (name.endsWith(journal) && isOurs(name.chopped(journal.size()))) {
      struct stat info {};
      if (::lstat(path.chopped(journal.size()).constData(), &info) != 0 && errno == ENOENT)
        removed += ::unlink(path.constData()) == 0;
      continue;
    }
    if (isOurs(name)) removed += RemoveUnlocked(path);
  }
  return removed;
}

}  // namespace platform
