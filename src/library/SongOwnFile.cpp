/*
 * Builds the path of a song's own file from its album folder and stored file name, and returns
 * nothing for any row whose folder or name could lead outside that folder.
 */
#include "library/SongOwnFile.h"

#include <QDir>

#include "core/Conn.h"
#include "library/FilesStillNamed.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace library {

bool IsPlainFileName(const QString& name) {
  const QString trimmed = name.trimmed();
  // Blank, "-", "." and ".." are judged after trimming, so " .. " is refused too; the slash and
  // NUL tests look at the name as given.
  return !trimmed.isEmpty() && trimmed != QStringLiteral("-") && trimmed != QStringLiteral(".") &&
         trimmed != QStringLiteral("..") && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString SongOwnFile(const QString& songId) {
  auto rs = core::Conn().Query(
      QStringLiteral("SELECT Album.pathFile, Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                     "WHERE Song.id = ?1 COLLATE NOCASE"),
      {songId});
  if (rs.AtEnd() || rs.IsNull(0) || rs.IsNull(1)) return {};
  const QString folder = rs.Value(0).toString().trimmed();
  const QString name = rs.Value(1).toString();
  // cleanPath folds "/music/.." to "/", so such a folder counts as the root and is refused.
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || QDir::cleanPath(folder) == QStringLiteral("/") ||
      !IsPlainFileName(name) || !platform::fso().FolderExists(folder))
    return {};
  return platform::FileSystem::BuildPath(folder, name);
}

QStringList FilesNoSongNames(const QStringList& files) { return FilesStillNamed(files).Unnamed(); }

}  // namespace library
