#pragma once
// The symbolic links that many folders hold, with each folder's identity on
// the disk, read several folders at a time. For a check that looks at every
// album folder of a library (16,000 of them) on each song delete, where only
// the links and the folder itself matter: no other entry's name is decoded.
#include <QHash>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

namespace platform {

class FolderLinkScan {
 public:
  struct Folder {
    QString path;      // as listed: as given, else its spelling on the disk; "" when it could not be read
    dev_t device = 0;  // the folder's identity
    ino_t inode = 0;
    // Names of the entries that are symbolic links, or whose type the
    // listing did not tell (some file systems never tell it).
    QStringList links;
  };

  // One result per folder given, in their order.
  static std::vector<Folder> Scan(const QStringList& folders);

 private:
  static bool Read(const QString& path, Folder& folder);
  // The folder in the letters it has on the disk, "" when it is not there.
  static QString InOtherLetters(const QString& folder, QHash<QString, QHash<QString, QString>>& namesByParent);
  // A folder's names by their case-folded form.
  static QHash<QString, QString> FoldedNames(const QString& folder);
};

}  // namespace platform
