#pragma once
// A lock on a folder itself (an flock on the folder), for the hidden files
// that wait there unlocked for their names.
//
// A run that keeps whole copies under hidden names without a descriptor each
// (CopyGroup) holds the folder shared for as long as they wait; a clean-up of
// leftovers (TemporaryFile::RemoveLeftovers) holds it exclusively while it
// removes, and removes nothing from a folder that a run holds. So a clean-up
// in any process never takes a copy that is waiting for its name, however
// many there are, while a run keeps one descriptor per folder.
#include <QString>
#include <optional>

namespace platform {

class FolderLock {
 public:
  // Waits while a clean-up holds the folder (it does so only briefly).
  // Nothing when the folder cannot be locked (it cannot be opened, or the
  // file system refuses the lock): the caller then keeps its own locks.
  static std::optional<FolderLock> Shared(const QString& folder);
  // Without waiting: nothing when any run holds the folder, or when the
  // folder cannot be locked (then nobody can tell what waits there).
  static std::optional<FolderLock> TryExclusive(const QString& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  const QString& folder() const { return folder_; }
  // The folder's open descriptor, for names made in it (openat).
  int fd() const { return fd_; }

 private:
  FolderLock(QString folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
  static std::optional<FolderLock> Take(const QString& folder, int operation);

  QString folder_;
  int fd_ = -1;
};

}  // namespace platform
