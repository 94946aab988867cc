#pragma once
// What the import window lists from a source folder: the media files of the
// folder (one level, chosen by extension), a title and an artist taken from
// each file name, the size text, and the test whether a file is registered
// already. The rows are ImportGridRow cells: tick, state, title, artist, file
// name, size text, full path (start and end marks come later). No widget
// here: the window and the benchmarks call the same functions.
#include <QSet>
#include <QString>
#include <QStringList>

namespace manager::transfer {

// The file list's patterns, as the window has always listed them.
QStringList ImportFilePatterns();

// The names of one folder the import may list: the matching ordinary files
// in name order (letter case ignored). A name whose bytes are not valid UTF-8
// cannot be opened by its text: it is left out and named in `skipped`.
// Raises 76 when the folder is missing, 70 when it may not be read.
struct FolderNames {
  QStringList names;
  QStringList skipped;
};
FolderNames ReadImportFolder(const QString& folder);

// The separator a label of the separator list stands for ("ขีด (-)" -> "-");
// any other text is the separator itself, untrimmed.
QString simBlo(const QString& label);

// Title and artist of a file name. order 0: title first; any other: artist first.
struct SplitName {
  QString title;
  QString artist;
};
SplitName SplitFileName(const QString& fileName, const QString& separator, int order);

// Whole megabytes, rounded down: "0 MB" below 1048576 bytes, "4 MB".
QString ImportSizeText(qint64 bytes);

// The cells of a new row for a file of the folder (folderWithSlash ends in
// "/"): the split title and artist, or the base name in both when split is
// false. A file whose size cannot be read shows "" as its size.
QStringList ImportRowCells(const QString& folderWithSlash, const QString& fileName, const SplitName& names);

// The full paths (case-folded) of the songs stored in albums whose folder is
// this folder, read once per listing; IsRegistered tests one file's path.
class RegisteredPaths {
 public:
  void Load(const QString& folder);
  bool IsRegistered(const QString& fullPath) const;
  int Count() const { return static_cast<int>(paths_.size()); }

 private:
  QSet<QString> paths_;
};

}  // namespace manager::transfer
