#pragma once
// Looks up folders that mostly share their parent (the album folders of a
// library) by their last name under the parent, kept open, instead of
// walking the whole path from the root again for each: the system looks up
// one name instead of every one of the path's.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "platform/fso/FolderStamp.h"

namespace platform {

class ParentFolder {
 public:
  ParentFolder() = default;
  ~ParentFolder() { Forget(); }
  ParentFolder(const ParentFolder&) = delete;
  ParentFolder& operator=(const ParentFolder&) = delete;

  // The folder at `path` (NUL-terminated) opened for listing, or -1 (errno set).
  int OpenFolder(QByteArrayView path);
  // The stamp of the folder at `path` (NUL-terminated, links followed);
  // none when it is not a folder there.
  std::optional<FolderStamp> StampOf(QByteArrayView path);

 private:
  // The parent of `path` kept open (or -1, the path then looked up whole)
  // and where its last name begins (0: looked up whole).
  int ParentOf(QByteArrayView path, qsizetype& nameAt);
  void Forget();

  QByteArray parentPath_;
  int parent_ = -1;
};

}  // namespace platform
