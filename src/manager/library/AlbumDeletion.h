#pragma once
// Deleting one album for the main window: the media files of the album are
// listed first (while its song rows still exist), then the songs, the album
// row and the album's song-number row go in one transaction, and the files
// are deleted afterwards only when the user asks for it.
//
// The files are this album's own: its folder joined with each song's file
// name, never a file of the same name in another album, never a name that
// would lead out of the folder, and never a file that a song of another
// album still leads to (the same folder registered twice, a symbolic link).
#include <QString>
#include <QStringList>

namespace manager {

class AlbumDeletion {
 public:
  // The full paths of the album's media files, in song order. Raises on a
  // database failure (the caller's guard logs it).
  static QStringList AlbumFiles(const QString& albumId);

  // Deletes the album's songs, the album row and its song-number row, all or
  // nothing. False when a delete failed (logged by the data class); nothing
  // is deleted then.
  static bool DeleteRows(const QString& albumId);

  // Deletes each listed file that exists and that no remaining song row
  // leads to (FilesNoSongNames), never a read-only one. Raises on a database
  // failure before any file goes. The first
  // file that cannot be deleted raises (the caller's guard logs it) and ends
  // the run; returns how many files were deleted. `keptShared`, when given,
  // gets how many existing files stayed because another song leads to them.
  static int DeleteFiles(const QStringList& files, int* keptShared = nullptr);
};

}  // namespace manager
