#pragma once
// Which of a set of song files the song rows still lead to, so that a delete
// keeps a file another song plays. A row leads to a file when its album
// folder joined with its file name, looked up as the programs look names up
// (letter case folded as fso() folds it, accented letters too), reaches the
// file's entry on the disk: through the file's own folder under any spelling
// (registered as two albums, in other letters, through a link to the
// folder), or through a symbolic link under any name whose chain of links
// passes the file (a link to a link included). A hard link is a name of its
// own: deleting the file's name leaves the data whole there.
//
// Found from the disk, not row by row: each album folder is listed once per
// check (several at a time) for its symbolic links only, and only the rows
// of the folders holding the file or a link that reaches it are read.
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <sys/types.h>

namespace platform {
class FolderFileIndex;
}

namespace library {

class FilesStillNamed {
 public:
  explicit FilesStillNamed(const QStringList& files);

  // The files that no song row leads to, in the order given (a file that is
  // not there among them). Raises on a database failure.
  QStringList Unnamed();

  // A file or folder on the disk, as device and inode.
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };

 private:
  // An album folder listed once, with every album registered on it.
  struct AlbumFolder {
    QString path;  // as listed
    Identity identity;
    QStringList links;  // its entries that may be symbolic links
    QStringList albumIds;
  };
  // Entry names of one folder that reach files: name -> the files' numbers.
  using Reaching = QHash<QString, QVector<int>>;

  void ReadFiles();
  QVector<AlbumFolder> AlbumFolders() const;
  Reaching EntriesReachingFiles(const AlbumFolder& folder) const;
  QVector<int> FilesOnChain(const QString& path) const;
  void MarkFilesOfRowsNaming(const AlbumFolder& folder, const Reaching& entries, platform::FolderFileIndex& index);

  QStringList files_;
  QHash<Identity, QVector<int>> byIdentity_;  // each file there -> its numbers in files_
  // Each file's folder -> the file's name there on the disk and its number.
  QHash<Identity, QVector<QPair<QString, int>>> byFolder_;
  QVector<bool> named_;
};

size_t qHash(const FilesStillNamed::Identity& identity, size_t seed = 0);

}  // namespace library
