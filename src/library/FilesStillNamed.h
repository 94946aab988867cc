#pragma once
// Which of a set of song files the song rows still lead to, so that a delete
// keeps a file another song plays. A row leads to a file when its album
// folder joined with its file name, looked up as the programs look names up
// (letter case folded as fso() folds it, Thai and accented letters too),
// reaches the file on the disk (device and inode): the same folder under
// another spelling or registered as two albums, a link to the folder, the
// file's name in other letters, or a symbolic link under any name whose chain
// of links passes the file (a link to a link included). A hard link under
// the file's own name counts as the file; one under another name keeps the
// data whole by itself and is not looked for.
//
// Found from the disk, not row by row: each album folder is listed once per
// check (several at a time); only its entries named like a file and its
// symbolic links are looked at, and only the rows of the folders holding an
// entry that reaches a file are read.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <sys/types.h>

#include "platform/fso/FolderFileIndex.h"

namespace library {

class FilesStillNamed {
 public:
  explicit FilesStillNamed(const QStringList& files);

  // The files that no song row leads to, in the order given (a file that is
  // not there among them). Raises on a database failure.
  QStringList Unnamed();

  // The file on the disk, as device and inode.
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };

 private:
  // The album folders, each listed once, with the albums registered on it.
  struct AlbumFolder {
    QString listed;  // the path it was listed under
    const platform::FolderFileIndex::Folder* listing = nullptr;
    QStringList albumIds;
  };
  // Entry names of one folder that reach files: name -> the files' numbers.
  using Reaching = QHash<QString, QVector<int>>;

  void ReadFiles();
  QVector<AlbumFolder> ListAlbumFolders(platform::FolderFileIndex& index) const;
  Reaching EntriesReachingFiles(const AlbumFolder& folder) const;
  bool NamedLikeAFile(QStringView name) const;
  QVector<int> FilesOnChain(const QString& path) const;
  void MarkFilesOfRowsNaming(const AlbumFolder& folder, const Reaching& entries);

  QStringList files_;
  QHash<Identity, QVector<int>> byIdentity_;  // each file there -> its numbers in files_
  QSet<qsizetype> nameSizes_;                  // the lengths of the files' names
  QSet<QString> foldedNames_;                  // the files' names, case folded
  QVector<bool> named_;
};

size_t qHash(const FilesStillNamed::Identity& identity, size_t seed = 0);

}  // namespace library
