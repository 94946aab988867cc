/*
 * Resolves a song id to its file path with one parameterized query that joins Song to Album. The
 * query runs inside core::Guard, and the result is set only at the last step. A missing row, a
 * NULL column, or a folder or name that is blank after trimming therefore leaves std::nullopt.
 */
#include "player/queue/SongFiles.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace player {

std::optional<QString> SongFiles::PathById(const QString& songId) {
  std::optional<QString> result;
  core::Guard(QStringLiteral("SongFiles"), QStringLiteral("PathById"), [&] {
    auto rs = core::Conn().Query(QStringLiteral("SELECT Album.pathFile, Song.pathFileTo "
                                                "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                                                "WHERE Song.id = ?"),
                                 {songId});
    if (rs.AtEnd() || rs.IsNull(0) || rs.IsNull(1)) return;
    const QString folder = rs.Value(0).toString().trimmed();
    const QString name = rs.Value(1).toString().trimmed();
    if (folder.isEmpty() || name.isEmpty()) return;
    result = platform::FileSystem::BuildPath(folder, name);
  });
  return result;
}

}  // namespace player
