// The chunked copy of one file and the file-system flush that ends a run of
// copies.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/basic/BasicError.h"
#include "platform/fso/FolderLock.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/fso/SystemError.h"
#include "platform/fso/TemporaryFile.h"

namespace platform {

namespace {

constexpr qint64 kChunkBytes = qint64{8} << 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(200);
const char kPartialPrefix[] = ".tunora-copy-";

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void RaiseErrno() { Raise(NumberOfErrno(errno)); }

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The temporary file of one copy, locked while it is written (so that a
// clean-up in another process spares it) and removed unless it was
// published. The bytes go through a descriptor of their own, closed before
// the rename to catch a late write error.
class PartialFile {
 public:
  explicit PartialFile(const QString& folder)
      : temp_(std::make_unique<TemporaryFile>(folder, QString::fromLatin1(kPartialPrefix))) {
    fd_ = ::open(Encoded(temp_->path()).constData(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) RaiseErrno();
  }
  // Made in a folder the caller holds: one descriptor, the one it was made with.
  PartialFile(const FolderLock& held, unsigned permissions)
      : temp_(std::make_unique<TemporaryFile>(held, QString::fromLatin1(kPartialPrefix), permissions)),
        fd_(temp_->TakeDescriptor()) {}
  ~PartialFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  int fd() const { return fd_; }
  void CloseOrRaise() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) RaiseErrno();
  }
  void Publish(const QString& target, bool overwrite) { temp_->Publish(target, overwrite); }
  std::unique_ptr<TemporaryFile> Take() { return std::move(temp_); }

 private:
  std::unique_ptr<TemporaryFile> temp_;
  int fd_ = -1;
};

// Writes all of a buffer, across short writes.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// copy_file_range refusals that mean "not between these two files": copy
// through a buffer instead.
bool CopyRangeUnsupported(int code) {
  return code == EXDEV || code == ENOSYS || code == EOPNOTSUPP || code == EINVAL || code == EBADF ||
         code == ETXTBSY || code == EPERM;
}

// The chunks of one copy: copy_file_range while the kernel copies between
// the two files, reads and writes through a buffer of the file's size (at
// most kChunkBytes, made only when needed) after that.
class ChunkSource {
 public:
  using Reader = std::function<qint64(char*, qint64, qint64)>;
  // With a reader, the source's bytes come through it (in is not used).
  ChunkSource(int in, const Reader& reader, int out, qint64 expected)
      : in_(in), reader_(reader), out_(out), expected_(expected), useCopyRange_(!reader) {}
  // Bytes copied by one chunk; 0 at the end of the source.
  qint64 CopyNext() {
    for (;;) {
      if (!useCopyRange_) return ReadAndWrite();
      const ssize_t n = ::copy_file_range(in_, nullptr, out_, nullptr, kChunkBytes, 0);
      if (n > 0) return n;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && !CopyRangeUnsupported(errno)) RaiseErrno();
      // Some file systems (procfs, some network ones) answer 0 before the
      // end: plain reads decide where the end is.
      useCopyRange_ = false;
    }
  }

 private:
  qint64 ReadAndWrite() {
    if (!buffer_) {
      size_ = static_cast<size_t>(std::clamp<qint64>(expected_, kSmallestBuffer, kChunkBytes));
      buffer_.reset(new char[size_]);
    }
    for (;;) {
      const qint64 n = reader_ ? reader_(buffer_.get(), qint64(size_), read_) : ::read(in_, buffer_.get(), size_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) RaiseErrno();
      WriteAll(out_, buffer_.get(), static_cast<size_t>(n));
      read_ += n;
      return n;
    }
  }

  static constexpr qint64 kSmallestBuffer = qint64{64} << 10;
  int in_;
  const Reader& reader_;
  int out_;
  qint64 expected_;
  bool useCopyRange_;
  qint64 read_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
};

// The bits of the process's umask, read once; all of them when unknown, so
// that a new file's permissions are always set where it cannot be told.
unsigned ProcessUmask() {
  static const unsigned mask = [] {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0777u;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const unsigned value = line.mid(6).trimmed().toUInt(&ok, 8);
      return ok ? value : 0777u;
    }
    return 0777u;
  }();
  return mask;
}

// A target already there (checked before its copy begins): refused without
// overwrite (58), and when it is a folder, read-only, or the source itself (70).
void CheckReplaceable(const QString& target, const struct stat& source, bool overwrite) {
  const QFileInfo existing(target);
  if (!existing.exists() && !existing.isSymLink()) return;
  if (!overwrite) Raise(err::FileAlreadyExists);
  if (existing.isDir() || !(existing.permissions() & QFileDevice::WriteOwner)) Raise(err::PermissionDenied);
  // Refused here, before a byte is copied, rather than at the rename.
  if (IsStickyProtected(target)) Raise(err::PermissionDenied);
  struct stat targetStat {};
  if (::stat(Encoded(target).constData(), &targetStat) == 0 && targetStat.st_dev == source.st_dev &&
      targetStat.st_ino == source.st_ino) {
    Raise(err::PermissionDenied);
  }
}

}  // namespace

// The source of a copy, open for reading, and what its fstat told.
struct FileSystem::CopySource {
  // Opened as spelt, else in the letters the disk has (Resolve); 53 when no
  // regular file is there. O_NONBLOCK: a pipe under the name is refused,
  // not waited on.
  CopySource(const FileSystem& fs, const QString& path, const CopyHooks& hooks) : reader(hooks.read) {
    if (reader) {
      // Read through the reader: the file is only looked at.
      if (::stat(Encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) Raise(err::FileNotFound);
      return;
    }
    fd = ::open(Encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
      const QString resolved = fs.Resolve(path);
      if (resolved != path) fd = ::open(Encoded(resolved).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) Raise(err::FileNotFound);
      RaiseErrno();
    }
    if (::fstat(fd, &info) != 0) {
      const int code = errno;
      ::close(fd);
      Raise(NumberOfErrno(code));
    }
    if (!S_ISREG(info.st_mode)) {
      ::close(fd);
      Raise(err::FileNotFound);
    }
  }
  ~CopySource() {
    if (fd >= 0) ::close(fd);
  }
  CopySource(const CopySource&) = delete;
  CopySource& operator=(const CopySource&) = delete;

  qint64 size() const { return info.st_size; }
  // A regular file's size says where its end is; one that reports no size
  // (procfs) is read until a read finds nothing.
  bool sizeKnown() const { return size() > 0; }
  // The copy is a new file of its own: readable and writable by its owner
  // even when the source is read-only (a CD).
  unsigned copyPermissions() const { return (info.st_mode & 0777) | S_IRUSR | S_IWUSR; }

  int fd = -1;
  struct stat info {};
  const std::function<qint64(char*, qint64, qint64)>& reader;
};

bool FileSystem::IsPartialCopyName(const QString& fileName) {
  return fileName.startsWith(QLatin1String(kPartialPrefix));
}

void FileSystem::RemovePartialCopies(const QString& folder) {
  TemporaryFile::RemoveLeftovers(pathcase::ResolveExisting(folder), IsPartialCopyName);
}

void FileSystem::AfterChunk(const QString&, qint64) {}

FileSystem::CopyOutcome FileSystem::CopyFileChunked(const QString& source, const QString& destination, bool overwrite,
                                                    const CopyHooks& hooks) {
  const CopySource in(*this, source, hooks);
  const QString folderAsNamed = GetParentFolderName(destination);
  if (hooks.group && !folderAsNamed.isEmpty()) {
    if (const FolderLock* held = hooks.group->HeldFolder(folderAsNamed))
      return CopyIntoHeldFolder(*held, in, destination, overwrite, hooks);
  }
  // The program creates the target under its exact name: only the folder is
  // looked up without regard to case. A file of the same name in other letters
  // is another file where the disk tells letter case apart, and the same file
  // where it does not (vfat, a Windows share); the disk decides.
  const QString target = pathcase::ResolveParent(destination);
  const QString folder = GetParentFolderName(target);
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) Raise(err::PathNotFound);
  CheckReplaceable(target, in.info, overwrite);

  PartialFile out(folder);
  ::fchmod(out.fd(), in.copyPermissions());
  const qint64 copied = CopyChunks(in, out.fd(), target, hooks);
  if (copied < 0) return CopyOutcome::Cancelled;
  out.CloseOrRaise();
  // Without overwrite a target that has appeared meanwhile is never replaced.
  if (hooks.group)
    hooks.group->Add(out.Take(), target, overwrite);
  else
    out.Publish(target, overwrite);
  if (hooks.progress) hooks.progress(copied, copied);
  return CopyOutcome::Complete;
}

FileSystem::CopyOutcome FileSystem::CopyIntoHeldFolder(const FolderLock& held, const CopySource& in,
                                                       const QString& destination, bool overwrite,
                                                       const CopyHooks& hooks) {
  const QString name = GetFileName(destination);
  const QString target = held.folder() + QLatin1Char('/') + name;
  // One look at the name: the checks of a target that is there run only
  // when something is (in any letters, where the disk ignores case).
  struct stat entry {};
  const bool seenMissing = ::fstatat(held.fd(), Encoded(name).constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 &&
                           errno == ENOENT;
  if (!seenMissing) CheckReplaceable(target, in.info, overwrite);

  const unsigned permissions = in.copyPermissions();
  PartialFile out(held, permissions);
  if ((permissions & ProcessUmask()) != 0) ::fchmod(out.fd(), permissions);
  const qint64 copied = CopyChunks(in, out.fd(), target, hooks);
  if (copied < 0) return CopyOutcome::Cancelled;
  out.CloseOrRaise();
  hooks.group->AddInHeldFolder(out.Take(), target, overwrite, seenMissing);
  if (hooks.progress) hooks.progress(copied, copied);
  return CopyOutcome::Complete;
}

qint64 FileSystem::CopyChunks(const CopySource& in, int out, const QString& target, const CopyHooks& hooks) {
  using Clock = std::chrono::steady_clock;
  const qint64 total = in.size();
  const bool sizeKnown = in.sizeKnown();
  auto lastReport = Clock::now();
  if (hooks.progress) hooks.progress(0, total);
  ChunkSource chunks(in.fd, in.reader, out, sizeKnown ? total : 0);
  qint64 copied = 0;
  for (;;) {
    if (hooks.cancelled && hooks.cancelled()) return -1;
    if (sizeKnown && copied >= total) break;
    const qint64 n = chunks.CopyNext();
    if (n == 0) break;
    copied += n;
    AfterChunk(target, copied);
    if (hooks.progress && Clock::now() - lastReport >= kProgressEvery) {
      lastReport = Clock::now();
      hooks.progress(copied, std::max(total, copied));
    }
  }
  return copied;
}

struct CopyGroup::Waiting {
  std::unique_ptr<TemporaryFile> file;
  QString target;
  bool overwrite = false;
  bool targetSeenMissing = false;
};

CopyGroup::CopyGroup() = default;
CopyGroup::~CopyGroup() = default;

int CopyGroup::Size() const { return static_cast<int>(waiting_.size()); }

const FolderLock* CopyGroup::HeldFolder(const QString& folder) {
  if (const auto known = heldAs_.constFind(folder); known != heldAs_.cend()) return *known;
  const QString resolved = pathcase::ResolveExisting(folder);
  const FolderLock* lock = nullptr;
  for (const FolderLock& l : held_)
    if (l.folder() == resolved) lock = &l;
  if (!lock) {
    std::optional<FolderLock> taken = FolderLock::Shared(resolved);
    if (!taken) return nullptr;
    held_.push_back(std::move(*taken));
    lock = &held_.back();
  }
  heldAs_.insert(folder, lock);
  return lock;
}

void CopyGroup::Add(std::unique_ptr<TemporaryFile> file, const QString& target, bool overwrite) {
  HoldFolderOf(*file);
  waiting_.push_back({std::move(file), target, overwrite, false});
}

void CopyGroup::AddInHeldFolder(std::unique_ptr<TemporaryFile> file, const QString& target, bool overwrite,
                                bool targetSeenMissing) {
  waiting_.push_back({std::move(file), target, overwrite, targetSeenMissing});
}

// The copy's own lock goes once its folder is held; where the folder cannot
// be locked, the copy keeps its lock.
void CopyGroup::HoldFolderOf(TemporaryFile& file) {
  const QString folder = QFileInfo(file.path()).absolutePath();
  const bool held = std::any_of(held_.begin(), held_.end(), [&](const FolderLock& l) { return l.folder() == folder; });
  if (!held) {
    std::optional<FolderLock> lock = FolderLock::Shared(folder);
    if (!lock) return;
    held_.push_back(std::move(*lock));
  }
  file.ReleaseLock();
}

void CopyGroup::Publish(Names names) {
  if (waiting_.empty()) return;
  QStringList folders;
  for (const Waiting& w : waiting_) {
    const QString folder = QFileInfo(w.target).absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  for (const QString& folder : folders) fso().SyncFileSystem(folder);
  std::vector<Waiting> waiting = std::move(waiting_);
  waiting_.clear();
  QStringList unnamed;
  long firstNumber = 0;
  QString firstDescription;
  for (const Waiting& w : waiting) {
    try {
      w.file->PublishFlushed(w.target, w.overwrite, w.targetSeenMissing);
    } catch (const BasicError& e) {
      if (unnamed.isEmpty()) firstNumber = e.number(), firstDescription = e.description();
      unnamed << w.target;
    }
  }
  // The copies that could not take their names go while their folders are
  // still held; then nothing waits there any more.
  waiting.clear();
  heldAs_.clear();
  held_.clear();
  for (const QString& folder : folders)
    if (!named_.contains(folder)) named_ << folder;
  if (names == Names::Synced)
    for (const QString& folder : folders) TemporaryFile::SyncNewNames(folder);
  if (!unnamed.isEmpty())
    Raise(firstNumber, firstDescription + QStringLiteral(": not copied: ") + unnamed.join(QStringLiteral("; ")));
}

void FileSystem::SyncFile(int fd, const QString&) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) RaiseErrno();
}

void FileSystem::SyncFolder(const QString& folder) {
  Fd fd(::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) RaiseErrno();
  if (::fsync(fd.get()) != 0 && errno != EINVAL) RaiseErrno();  // EINVAL: a folder that cannot be synced
}

void FileSystem::SyncFileSystem(const QString& path) {
  Fd fd(::open(Encoded(pathcase::NearestExisting(path)).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) RaiseErrno();
  if (::syncfs(fd.get()) != 0) RaiseErrno();
}

}  // namespace platform
