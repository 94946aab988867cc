#pragma once
// The list search's query of the song library: songs whose code, title, album
// or artist begins with a text (the first 100 by title in Thai order, and
// those whose title ties with the hundredth), or every song, most played
// first, for an empty text. The text is bound as a parameter; "%" and "_" in
// it keep their wildcard meaning.
//
// The rows come a page at a time, each page one short statement that walks
// an index from where the last page ended (song_name_key, the Thai order of
// the titles as plain bytes, and song_vote), so a library of 200,000 songs
// shows its first rows at once and no statement stays open between pages.
// Without those indexes or title keys (a read-only database made before
// them) the same rows come, only slower.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace player {

class SongPrefixSearch {
 public:
  enum Mode { Code = 1, Title = 2, Album = 3, Artist = 4 };
  static constexpr int kPageRows = 100;

  // One result: SearchResultRow cells 2..6 (the row number is added by the list).
  struct Row {
    QString id, title, artist, fileName, album;
  };

  // The texts "%", ",", "*", "'" and blank list every song; the caller's text
  // is emptied for them. No statement runs yet.
  SongPrefixSearch(QString& text, int mode);
  // The next rows in order, none at the end. Throws platform::BasicError
  // when the statement fails (the search can be asked again).
  QVector<Row> NextPage();
  bool AtEnd() const { return atEnd_; }

  // Every row at once.
  static QVector<Row> Run(QString& text, int mode);
  // True when the text stands for "every song".
  static bool IsAllSongsText(const QString& trimmed);

 private:
  // Runs one statement, adding rows until the page is full (a page ends
  // between songs) or a title past the hundredth's; false when it ran dry.
  bool Read(const QString& where, const QVariantList& params, QVector<Row>& page);
  QString Select() const;

  bool allSongs_ = false;
  int mode_ = Title;
  QString pattern_;
  bool atEnd_ = false;
  bool started_ = false;
  int listed_ = 0;
  // Where the last page ended: its play count (all songs) or title, code, row.
  QVariant lastKey_, lastId_, lastRow_;
  QVariant hundredth_, hundredthKey_;  // the title of the hundredth row and its key
  bool walkIndex_ = false;
};

}  // namespace player
