#pragma once
// The in-memory song list of the type-ahead overlay: every song whose media
// file exists, ordered by title, each with one lower-cased search text built as
//   id "@" album "$" path "%" start "*!*" stop "*+*" title " #% " artist " # " id
// (id, marks as stored; album, path, title and artist lower-cased). A search
// is a plain substring test over these texts; the fields of a song are kept
// apart, so a separator inside a name never shifts them.
#include <QString>
#include <QStringList>
#include <QVector>

namespace player {

struct TvSong {
  QString id, title, artist, album, path, timeStart, timeStop;
  QString haystack;  // the search text
  // The queue row text without its number: title + " ";path;id;start;stop.
  QStringList queueCells() const;
  // "title  # artist # id" as the overlay shows it.
  QString displayLine() const;
};

class TvSongIndex {
 public:
  // Reads every song with its album, keeps those whose file exists. A failed
  // query is logged ("frmFindMusicTV", "Form_Load") and leaves the list empty.
  void Load();
  void Clear() { songs_.clear(); }
  void Add(TvSong song);  // builds its search text
  const QVector<TvSong>& songs() const { return songs_; }
  // Indexes (into songs()) of the songs whose search text contains the text,
  // compared character for character (the typed text is not lower-cased), in
  // title order.
  QVector<int> Find(const QString& text) const;

  static QString SearchText(const TvSong& song);

 private:
  QVector<TvSong> songs_;
};

}  // namespace player
