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

// The songs found, read a stretch of the song code index at a time, so that
// a search whose matches lie far apart (a title that few songs hold) never
// holds its caller long between two looks at the window's events.
class ExportSongSearch {
 public:
  // Song codes each stretch covers: a few milliseconds of reading at most.
  static constexpr int kCodesPerStretch = 2048;

  // Reads the songs without a code, or else the first stretch. Throws
  // platform::BasicError when the database refuses the query.
  ExportSongSearch(ExportField field, const QString& text, int codesPerStretch = kCodesPerStretch);

  // Every stretch read and its songs gone through.
  bool AtEnd() const { return done_ && rows_.AtEnd(); }
  // A song is at hand. None while stretches without a match are read.
  bool HasRow() const { return !rows_.AtEnd(); }
  // Columns of the song at hand: id, name, nameAlbum, namesong, sizeFile,
  // pathFile, pathFileTo.
  QVariant Value(int column) const { return rows_.Value(column); }
  bool IsNull(int column) const { return rows_.IsNull(column); }
  // The next song of the stretch; past its last, reads the next stretch
  // (which may hold none). Throws as the constructor.
  void MoveNext();

  // The folder of the album that holds the song, with a trailing "/"; "" when
  // there is no such song or the album has no folder. Logged as GetPath.
  static QString GetPath(const QString& songId);
  // The media file of each song the library holds (album folder + "/" +
  // pathFileTo; "" for a song whose album has no folder), keyed by the id in
  // lower case; the songs it does not hold are absent. Throws on a database failure.
  static QHash<QString, QString> SourcesOf(const QStringList& songIds);

 private:
  void ReadStretch();
  QString select_;
  QVariant pattern_;
  int codesPerStretch_;
  bool withoutCode_ = true;  // the songs without a code are still to read
  bool done_ = false;        // the last stretch is read
  QVariant lastCode_;        // the last code of the stretches read; null before the first
  platform::db::Recordset rows_;
};

}  // namespace manager
