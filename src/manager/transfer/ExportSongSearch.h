#pragma once
// The data side of the export window's search: the songs whose chosen field
// contains the text (bound, "%" and "_" acting as wildcards), in song id
// order, with their album folders; and the album folder of one song.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/Connection.h"

namespace manager {

// The export search's fields, numbered as the window's field buttons (g_FindType).
enum class ExportField { Title = 1, Album = 2, Artist = 3, Code = 4 };

class ExportSongSearch {
 public:
  // Columns: id, name, nameAlbum, namesong, sizeFile, pathFile, pathFileTo.
  // Throws platform::BasicError when the database refuses the query.
  static platform::db::Recordset Open(ExportField field, const QString& text);
  // The folder of the album that holds the song, with a trailing "/"; "" when
  // there is no such song or the album has no folder. Logged as GetPath.
  static QString GetPath(const QString& songId);
  // The media file of each song the library holds (album folder + "/" +
  // pathFileTo; "" for a song whose album has no folder), keyed by the id in
  // lower case; the songs it does not hold are absent. Throws on a database failure.
  static QHash<QString, QString> SourcesOf(const QStringList& songIds);
};

}  // namespace manager
