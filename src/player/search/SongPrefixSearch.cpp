#include "player/search/SongPrefixSearch.h"

#include "core/Conn.h"
#include "core/modMain.h"

namespace player {

namespace {

// The column each mode compares; never taken from user input.
QString ModeColumn(int mode) {
  switch (mode) {
    case SongPrefixSearch::Code: return QStringLiteral("Song.id");
    case SongPrefixSearch::Album: return QStringLiteral("Album.nameAlbum");
    case SongPrefixSearch::Artist: return QStringLiteral("Song.namesong");
    default: return QStringLiteral("Song.name");
  }
}

// The typed text as a literal LIKE prefix: "\", "%" and "_" escaped.
QString LikeLiteral(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 4);
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
    escaped += c;
  }
  return escaped;
}

}  // namespace

bool SongPrefixSearch::IsAllSongsText(const QString& trimmed) {
  return trimmed.isEmpty() || trimmed == QLatin1String("%") || trimmed == QLatin1String(",") ||
         trimmed == QLatin1String("*") || trimmed == QLatin1String("'");
}

QVector<SongPrefixSearch::Row> SongPrefixSearch::Run(QString& text, int mode) {
  static const QString kColumns = QStringLiteral(
      "Song.id, Song.name, Album.nameAlbum, Song.namesong, Song.pathFileTo AS fileNames, Song.vote");
  static const QString kFrom = QStringLiteral(" FROM Song INNER JOIN Album ON Song.idAlbum = Album.id ");

  platform::db::Recordset rs;
  if (IsAllSongsText(text.trimmed())) {
    text.clear();
    rs = core::Conn().Query(QStringLiteral("SELECT ") + kColumns + kFrom +
                            QStringLiteral("ORDER BY Song.vote DESC, Song.id"));
  } else {
    // The first 100 titles, keeping those that tie with the hundredth.
    rs = core::Conn().Query(
        QStringLiteral("SELECT id, name, nameAlbum, namesong, fileNames FROM (SELECT ") + kColumns +
            QStringLiteral(", RANK() OVER (ORDER BY Song.name COLLATE THAI) AS rk") + kFrom + QStringLiteral("WHERE ") +
            ModeColumn(mode) + QStringLiteral(" LIKE ? || '%' ESCAPE '\\') WHERE rk <= 100 "
                                              "ORDER BY name COLLATE THAI, id"),
        {LikeLiteral(text)});
  }
  QVector<Row> rows;
  for (; !rs.AtEnd(); rs.MoveNext()) {
    Row r;
    r.id = rs.IsNull(0) ? QString() : rs.Value(0).toString();
    r.title = modMain::ChkNull(rs.Value(1));
    r.album = modMain::ChkNull(rs.Value(2));
    r.artist = modMain::ChkNull(rs.Value(3));
    r.fileName = modMain::ChkNull(rs.Value(4));
    rows.append(r);
  }
  return rows;
}

}  // namespace player
