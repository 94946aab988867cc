#pragma once
// Looks up where a song's media file lies, by song id: the album folder
// (album.pathFile) joined with the song's file name (song.pathFileTo). Used to
// resolve queue rows and the play-now commands, which know the song id.
#include <QString>
#include <optional>

namespace player {

class SongFiles {
 public:
  // Full path of the song's file, std::nullopt when no song has that id or its
  // album row is missing. A failed query is logged ("SongFiles", "PathById").
  static std::optional<QString> PathById(const QString& songId);
};

}  // namespace player
