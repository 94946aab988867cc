#include "player/search/SongPrefixSearch.h"

#include "core/Conn.h"
#include "core/Schema.h"
#include "core/modMain.h"

namespace player {

namespace {

constexpr int kTopRows = 100;

// The test of each mode; the column is never taken from user input.
QString ModeFilter(int mode) {
  switch (mode) {
    case SongPrefixSearch::Code: return QStringLiteral("s.id LIKE ?1");
    case SongPrefixSearch::Album:
      // The song's album among the matching ones first (from the title
      // index), then the joined album itself.
      return QStringLiteral("s.idAlbum IN (SELECT id FROM album WHERE nameAlbum LIKE ?1) AND a.nameAlbum LIKE ?1");
    case SongPrefixSearch::Artist: return QStringLiteral("s.namesong LIKE ?1");
    default: return QStringLiteral("s.name LIKE ?1");
  }
}

// The indexes are made once per database, at its first search. The title
// order is walked only while no title key is missing; missing keys (songs
// added or retitled since, a library made elsewhere) are filled aside, and
// the search sorts by the collation meanwhile.
bool EnsureIndexes(bool titleOrder) {
  static QString ensured;
  platform::db::Connection& db = core::Conn();
  if (ensured != db.FilePath()) {
    if (!core::schema::EnsureSearchIndexes(db)) return false;
    ensured = db.FilePath();
  }
  return !titleOrder || core::schema::FillNameSortKeys(db);
}

bool SameTitle(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.toString() == b.toString();
}

}  // namespace

bool SongPrefixSearch::IsAllSongsText(const QString& trimmed) {
  return trimmed.isEmpty() || trimmed == QLatin1String("%") || trimmed == QLatin1String(",") ||
         trimmed == QLatin1String("*") || trimmed == QLatin1String("'");
}

SongPrefixSearch::SongPrefixSearch(QString& text, int mode) : mode_(mode) {
  allSongs_ = IsAllSongsText(text.trimmed());
  if (allSongs_)
    text.clear();
  else
    pattern_ = text + QLatin1Char('%');
}

QString SongPrefixSearch::Select() const {
  QString sql = QStringLiteral("SELECT s.id, s.name, a.nameAlbum, s.namesong, s.pathFileTo, ") +
                (allSongs_ ? QStringLiteral("s.vote") : walkIndex_ ? QStringLiteral("s.nameSortKey") : QStringLiteral("s.name")) +
                QStringLiteral(", s.rowid FROM song s ");
  if (walkIndex_) sql += allSongs_ ? QStringLiteral("INDEXED BY song_vote ") : QStringLiteral("INDEXED BY song_name_key ");
  return sql + QStringLiteral("INNER JOIN album a ON s.idAlbum = a.id WHERE ");
}

bool SongPrefixSearch::Read(const QString& where, const QVariantList& params, QVector<Row>& page) {
  // The title key sorts as the THAI collation does.
  const QString order = allSongs_   ? QStringLiteral(" ORDER BY s.vote DESC, s.id, s.rowid")
                        : walkIndex_ ? QStringLiteral(" ORDER BY s.nameSortKey, s.id, s.rowid")
                                     : QStringLiteral(" ORDER BY s.name COLLATE THAI, s.id, s.rowid");
  auto rs = core::Conn().Query(Select() + where + order, params);
  for (; !rs.AtEnd(); rs.MoveNext()) {
    const QVariant rowid = rs.Value(6);
    // A page ends between songs (a song joined to two albums stays whole).
    if (page.size() >= kPageRows && rowid != lastRow_) return true;
    const QVariant title = rs.Value(1);
    if (!allSongs_ && listed_ >= kTopRows && !SameTitle(title, hundredth_)) {
      atEnd_ = true;
      return true;
    }
    Row r;
    r.id = rs.IsNull(0) ? QString() : rs.Value(0).toString();
    r.title = modMain::ChkNull(title);
    r.album = modMain::ChkNull(rs.Value(2));
    r.artist = modMain::ChkNull(rs.Value(3));
    r.fileName = modMain::ChkNull(rs.Value(4));
    page.append(r);
    if (++listed_ == kTopRows) {
      hundredth_ = title;
      hundredthKey_ = rs.Value(5);
    }
    lastKey_ = rs.Value(5);
    lastId_ = rs.Value(0);
    lastRow_ = rowid;
  }
  return false;
}

QVector<SongPrefixSearch::Row> SongPrefixSearch::NextPage() {
  QVector<Row> page;
  if (atEnd_) return page;
  if (!started_) {
    const bool titleKeys = EnsureIndexes(!allSongs_);
    walkIndex_ = allSongs_ ? core::schema::HasIndex(core::Conn(), QStringLiteral("song_vote"))
                           : titleKeys && core::schema::HasIndex(core::Conn(), QStringLiteral("song_name_key"));
  }
  if (allSongs_) {
    // By play count, highest first; songs never counted (NULL) last.
    bool more = false;
    if (!started_) {
      more = Read(QStringLiteral("1"), {}, page);
    } else {
      more = Read(QStringLiteral("s.vote IS ?1 AND (s.id, s.rowid) > (?2, ?3)"), {lastKey_, lastId_, lastRow_}, page);
      if (!more && !lastKey_.isNull()) {
        more = Read(QStringLiteral("s.vote < ?1"), {lastKey_}, page);
        if (!more) more = Read(QStringLiteral("s.vote IS NULL"), {}, page);
      }
    }
    started_ = true;
    if (!more) atEnd_ = true;
    return page;
  }
  // The first hundred by title, then the titles that tie with the hundredth.
  bool more = false;
  if (!started_)
    more = Read(ModeFilter(mode_), {pattern_}, page);
  else
    more = Read(ModeFilter(mode_) + (walkIndex_ ? QStringLiteral(" AND s.nameSortKey IS ?2")
                                                : QStringLiteral(" AND s.name COLLATE THAI IS ?2")) +
                    QStringLiteral(" AND (s.id, s.rowid) > (?3, ?4)"),
                {pattern_, walkIndex_ ? hundredthKey_ : hundredth_, lastId_, lastRow_}, page);
  started_ = true;
  if (!more) atEnd_ = true;
  return page;
}

QVector<SongPrefixSearch::Row> SongPrefixSearch::Run(QString& text, int mode) {
  SongPrefixSearch search(text, mode);
  QVector<Row> rows;
  while (!search.AtEnd()) rows += search.NextPage();
  return rows;
}

}  // namespace player
