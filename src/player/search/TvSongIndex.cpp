#include "player/search/TvSongIndex.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "platform/fso/Fso.h"

namespace player {

namespace {
QString Text(const platform::db::Recordset& rs, int column) {
  return rs.IsNull(column) ? QString() : rs.Value(column).toString();
}
}  // namespace

QStringList TvSong::queueCells() const {
  return {title.toLower() + QLatin1Char(' '), path, id, timeStart, timeStop};
}

QString TvSong::displayLine() const {
  return title.toLower() + QStringLiteral("  # ") + artist.toLower() + QStringLiteral(" # ") + id;
}

QString TvSongIndex::SearchText(const TvSong& s) {
  return s.id + QLatin1Char('@') + s.album.toLower() + QLatin1Char('$') + s.path.toLower() + QLatin1Char('%') +
         s.timeStart + QStringLiteral("*!*") + s.timeStop + QStringLiteral("*+*") + s.title.toLower() +
         QStringLiteral(" #% ") + s.artist.toLower() + QStringLiteral(" # ") + s.id;
}

void TvSongIndex::Add(TvSong song) {
  song.haystack = SearchText(song);
  songs_.append(std::move(song));
}

void TvSongIndex::Load() {
  songs_.clear();
  core::Guard(QStringLiteral("frmFindMusicTV"), QStringLiteral("Form_Load"), [&] {
    auto rs = core::Conn().Query(QStringLiteral(
        "SELECT song.id, song.name, song.namesong, Album.nameAlbum, Album.pathFile, song.pathFileTo, "
        "song.TimeStart, song.TimeStop "
        "FROM Album INNER JOIN song ON Album.id = song.idAlbum "
        "ORDER BY song.name COLLATE THAI, song.id"));
    for (; !rs.AtEnd(); rs.MoveNext()) {
      TvSong s;
      s.id = Text(rs, 0);
      s.title = Text(rs, 1);
      s.artist = Text(rs, 2);
      s.album = Text(rs, 3);
      const QString folder = Text(rs, 4).trimmed();
      const QString name = Text(rs, 5).trimmed();
      if (folder.isEmpty() || name.isEmpty()) continue;
      s.path = platform::FileSystem::BuildPath(folder, name);
      s.timeStart = Text(rs, 6);
      s.timeStop = Text(rs, 7);
      if (!platform::fso().FileExists(s.path)) continue;
      Add(std::move(s));
    }
  });
}

QVector<int> TvSongIndex::Find(const QString& text) const {
  QVector<int> found;
  if (text.isEmpty()) return found;
  for (int i = 0; i < songs_.size(); ++i)
    if (songs_.at(i).haystack.contains(text, Qt::CaseSensitive)) found.append(i);
  return found;
}

}  // namespace player
