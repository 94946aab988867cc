/*
 * Offers three static steps for deleting one album. AlbumFiles must run first, because it reads
 * the Song–Album join, which is gone once DeleteRows has removed the song, album and song-number
 * rows in one transaction. DeleteFiles afterwards removes only the listed files that no remaining
 * song row names, and it can report how many shared files it kept.
 */
#include "manager/library/AlbumDeletion.h"

#include <QSet>

#include "core/Conn.h"
#include "library/clsAlbum.h"
#include "library/SongOwnFile.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace manager {

namespace {

// A null column becomes "", so the trimming and file-name checks below see an empty text.
QString Text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

}  // namespace

QStringList AlbumDeletion::AlbumFiles(const QString& albumId) {
  QStringList files;
  auto rs = core::Conn().Query(
      QStringLiteral("SELECT Album.pathFile, Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                     "WHERE Album.id = ?1 COLLATE NOCASE ORDER BY Song.id"),
      {albumId});
  for (; !rs.AtEnd(); rs.MoveNext()) {
    const QString folder = Text(rs.Value(0)).trimmed();
    const QString name = Text(rs.Value(1));
    // Skips songs without an album folder, and names that are not plain file names, so no path can
    // leave the folder.
    if (folder.isEmpty() || !library::IsPlainFileName(name)) continue;
    const QString path = platform::FileSystem::BuildPath(folder, name);
    // Two songs naming the same file give a single path.
    if (!files.contains(path)) files << path;
  }
  return files;
}

bool AlbumDeletion::DeleteRows(const QString& albumId) {
  platform::db::Transaction transaction(core::Conn());
  library::clsSong song;
  library::clsAlbum album;
  // Both early returns skip Commit.
  if (!song.DelDataAll(albumId)) return false;
  if (!album.DelData(albumId)) return false;
  // The result is not checked, so a failure here does not stop the commit.
  song.DelDataRunSong(albumId);
  transaction.Commit();
  return true;
}

int AlbumDeletion::DeleteFiles(const QStringList& files, int* keptShared) {
  auto& fs = platform::fso();
  int deleted = 0;
  // The rows are gone: a file that a song of another album still leads to
  // (one folder registered as two albums, a link to the file) stays.
  const QStringList unnamed = library::FilesNoSongNames(files);
  if (keptShared) {
    const QSet<QString> going(unnamed.begin(), unnamed.end());
    *keptShared = 0;
    // Counts the listed files that are not in the deletion list and still exist.
    for (const QString& path : files)
      if (!going.contains(path) && fs.FileExists(path)) ++*keptShared;
  }
  for (const QString& path : unnamed) {
    if (!fs.FileExists(path)) continue;
    // A failure raises here: files deleted before it stay deleted, and the count is lost.
    fs.DeleteFile(path, false);
    ++deleted;
  }
  return deleted;
}

}  // namespace manager
