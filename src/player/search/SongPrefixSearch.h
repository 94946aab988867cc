#pragma once
// The list search's query of the song library: songs whose code, title, album
// or artist begins with a text (up to 100, ties with the hundredth title kept,
// ordered by title), or every song, most played first, for an empty text. The
// text is bound as a parameter and matched literally ("%" and "_" are no
// wildcards).
#include <QString>
#include <QStringList>
#include <QVector>

namespace player {

class SongPrefixSearch {
 public:
  enum Mode { Code = 1, Title = 2, Album = 3, Artist = 4 };

  // One result: SearchResultRow cells 2..6 (the row number is added by the list).
  struct Row {
    QString id, title, artist, fileName, album;
  };

  // The texts "%", ",", "*", "'" and blank list every song; the caller's text
  // is emptied for them. Throws platform::BasicError when the query fails.
  static QVector<Row> Run(QString& text, int mode);
  // True when the text stands for "every song".
  static bool IsAllSongsText(const QString& trimmed);
};

}  // namespace player
