#pragma once
// Which files the album folders hold, read once per folder during one list
// fill: testing thousands of songs against one folder then costs one listing
// instead of one lookup (and, for a missing file, one folder scan) per song.
// Names match without regard to case, as the file-system service's lookups do.
#include <QHash>
#include <QSet>
#include <QString>

namespace library {

class FolderFiles {
 public:
  // True when a file of that name lies in the folder (never for an empty
  // folder). A name that holds a
  // path, or a folder that cannot be listed, is asked of the service directly.
  bool Contains(const QString& folder, const QString& name);

 private:
  struct Listing {
    bool listed = false;
    QSet<QString> names;  // case-folded
  };
  QHash<QString, Listing> folders_;
};

}  // namespace library
