/*
 * Opens or stamps folders by their last name under a parent folder kept open, so that paths
 * sharing a parent reuse one descriptor. ParentOf splits the path at its last slash, reopens only
 * when the parent differs from the one cached, and says where the name starts. OpenFolder and
 * StampOf then look up that name under it, or the whole path when there is no parent to use.
 * Forget closes the cached descriptor, and the destructor calls it.
 */
#include "platform/fso/ParentFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/aside/AsideWork.h"

namespace platform {

int ParentFolder::ParentOf(QByteArrayView path, qsizetype& nameAt) {
  nameAt = 0;
  const qsizetype slash = path.lastIndexOf('/');
  // Without a slash past the first character there is no name: "/lib/Album" gives slash 4, name
  // "Album" and parent "/lib", but "/x" or "x" is looked up whole.
  const QByteArrayView name = slash > 0 ? path.sliced(slash + 1) : QByteArrayView();
  if (name.isEmpty() || name == "." || name == "..") return -1;
  const QByteArrayView parent = path.first(slash);
  if (parent != QByteArrayView(parentPath_)) {
    Forget();
    parentPath_ = parent.toByteArray();
    // When this open fails, parentPath_ still records the parent, so later paths under it go whole
    // without trying again.
    parent_ = ::open(parentPath_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (parent_ >= 0) nameAt = slash + 1;
  return parent_;
}

int ParentFolder::OpenFolder(QByteArrayView path) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  qsizetype nameAt = 0;
  const int parent = ParentOf(path, nameAt);
  if (parent < 0) return ::open(path.data(), kFlags);
  // Relative to the parent, only the last name is looked up; the path must be NUL-terminated.
  return ::openat(parent, path.data() + nameAt, kFlags);
}

std::optional<FolderStamp> ParentFolder::StampOf(QByteArrayView path) {
  // A folder that does not answer is then given up at once by a listing.
  const AsideWork::Looking look(path);
  qsizetype nameAt = 0;
  const int parent = ParentOf(path, nameAt);
  return FolderStamp::OfPath(path.data(), parent, parent < 0 ? nullptr : path.data() + nameAt);
}

void ParentFolder::Forget() {
  if (parent_ >= 0) ::close(parent_);
  parent_ = -1;
  parentPath_.clear();
}

}  // namespace platform
