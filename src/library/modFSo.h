#pragma once
// The small file helpers of the programs, on the one shared file-system object
// platform::fso(): create a folder, delete a file, a byte count as a megabyte
// text, and the size of what a folder holds. The media files of a deleted
// album go through manager::AlbumDeletion, which keeps a file another song
// still names.
#include <QString>
#include <memory>

#include "platform/fso/FolderFileIndex.h"

namespace modFSo {

// Creates the last level of a folder (the parent must exist); true when it was
// created. An existing folder or a missing parent is logged and gives false.
bool NewFolder(const QString& folder);

// The song folder for a folder chosen as an album's or an import's storage
// place: a drive root ("/", a mount point, a removable-disk folder, "X:\")
// becomes its "qzSong" folder, created when missing (a failure raises); any
// other folder comes back unchanged.
QString SongFolderAtDriveRoot(const QString& folder);

// Deletes one file, never a read-only one; false on any failure (not logged).
bool DelFile(const QString& file);

// "1.50 Mb." for 1,572,864 bytes, ".00 Mb." for 0.
QString FileLenToMB(double bytes);

// The size text of the files lying directly in the folder (hidden files left
// out); "" when the folder is missing or holds nothing.
// With `folderFiles` the folder's listing is shared with other lookups of it.
QString FolderSizeText(const QString& folder, platform::FolderFileIndex* folderFiles = nullptr);

// FolderSizeText measured on a helper thread from the moment it is made, so
// that the caller's own work (reading the folder's songs) goes on meanwhile;
// Text() waits for it. The folder is read there too, into `folderFiles` when
// given (which must outlive this), where the caller's lookups find it.
class FolderSize {
 public:
  explicit FolderSize(const QString& folder, platform::FolderFileIndex* folderFiles = nullptr);
  ~FolderSize();
  FolderSize(const FolderSize&) = delete;
  FolderSize& operator=(const FolderSize&) = delete;
  QString Text();

 private:
  QString folder_;
  std::unique_ptr<platform::FolderFileIndex> ownFiles_;
  platform::FolderFileIndex* files_ = nullptr;
  std::unique_ptr<platform::FolderFileIndex::SizeMeasure> measure_;
  bool there_ = false;
};

}  // namespace modFSo
