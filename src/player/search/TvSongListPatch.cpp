#include "player/search/TvSongListPatch.h"

#include <QFile>
#include <algorithm>
#include <sqlite3.h>
#include <unordered_set>

#include "core/Schema.h"
#include "platform/db/ThaiSortKey.h"
#include "platform/db/Connection.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListRead.h"
#include "player/search/TvSqlOrder.h"
#include "player/search/TvSqlRows.h"

namespace player {

namespace {

// A read transaction of the patch's own: SQLite's read lock from its first
// read to its end, so that what it reads is of one state of the library.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* db) : db_(db) {
    begun_ = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~ReadTransaction() { End(); }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  bool Begun() const { return begun_; }
  void End() {
    if (begun_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    begun_ = false;
  }

 private:
  sqlite3* db_;
  bool begun_ = false;
};

void SortUnique(std::vector<std::int64_t>& rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

}  // namespace

TvSongListPatch::TvSongListPatch(platform::db::Connection& db, const Mark& since) : db_(db), since_(since) {}

bool TvSongListPatch::Run(TvSongIndex& kept, const std::vector<QByteArray>& changedFolders, TvSongIndex& into) {
  into.Clear();
  if (!kept.RowidsKnown() || !db_.IsOpen()) return false;
  TvSongListRead::KeepPageCacheSmall(db_);
  std::vector<std::int64_t> rows;
  TvSongIndex fresh;
  TvSongListRead read(fresh, db_);
  {
    ReadTransaction reading(db_.Handle());
    if (!reading.Begun()) return false;
    state_ = platform::db::LibraryFileState::WithinTransaction(db_);
    mark_ = core::schema::SongChangeLog::MarkOf(db_);
    if (!state_ || !mark_ || !ReadChanges(changedFolders, rows)) return false;
    if (rows.empty()) {
      // Nothing the list shows changed (play counts, other tables, an album
      // of no songs): the list stands as it is.
      into = std::move(kept);
      listedAgain_.emplace();
      return true;
    }
    if (!PlaceInTitleOrder(rows, kept)) return false;
    read.ReadRows(rows);
  }
  // The folders are listed with the library free for other programs.
  read.PackRowsRead();
  listedAgain_ = read.ListedFolders();
  Merge(kept, fresh);
  into = std::move(kept);
  if (!into.RowidsKnown()) {
    into.Clear();
    return false;
  }
  return true;
}

bool TvSongListPatch::ReadChanges(const std::vector<QByteArray>& changedFolders, std::vector<std::int64_t>& rows) {
  std::optional<core::schema::SongChangeLog::Changes> changes =
      core::schema::SongChangeLog::Since(db_, since_, kMostSongs);
  if (!changes) return false;
  rows = std::move(changes->songs);
  std::vector<QByteArray> albums = std::move(changes->albumIds);
  if (!changedFolders.empty() && !AddAlbumsOfFolders(changedFolders, albums)) return false;
  std::sort(albums.begin(), albums.end());
  albums.erase(std::unique(albums.begin(), albums.end()), albums.end());
  AddSongsOfAlbums(albums, rows);
  SortUnique(rows);
  return rows.size() <= kMostSongs;
}

bool TvSongListPatch::AddAlbumsOfFolders(const std::vector<QByteArray>& folders, std::vector<QByteArray>& ids) {
  std::unordered_set<std::string> changed, matched;
  for (const QByteArray& folder : folders) changed.insert(folder.toStdString());
  // As the read joins them: the folder trimmed, as named.
  TvSqlRows albums(db_.Handle(), QStringLiteral("SELECT id, pathFile FROM album WHERE id IS NOT NULL"));
  while (albums.Next()) {
    const std::string folder = QFile::encodeName(albums.Text(1).trimmed()).toStdString();
    if (changed.count(folder) == 0) continue;
    matched.insert(folder);
    const std::string_view id = albums.Utf8(0);
    ids.push_back(QByteArray(id.data(), qsizetype(id.size())));
  }
  return matched.size() == changed.size();
}

void TvSongListPatch::AddSongsOfAlbums(const std::vector<QByteArray>& ids, std::vector<std::int64_t>& rows) {
  // The album ids compare as the read's join compares them (the column's
  // collation: without regard to ASCII case).
  TvSqlRows songs(db_.Handle(), QStringLiteral("SELECT rowid FROM song WHERE idAlbum = ?1"));
  for (const QByteArray& id : ids) {
    songs.Bind(1, SQLITE_TEXT, std::string_view(id.constData(), std::size_t(id.size())), 0);
    while (songs.Next()) rows.push_back(songs.Int64(0));
    songs.Reset();
  }
}

bool TvSongListPatch::TitleOrderOfChanged(const std::vector<std::int64_t>& rows, std::vector<Placed>& placed) {
  // Each row's stored title key, or the key thai_sort_key() makes of its
  // title where another program's write left none (empty for no title).
  TvSqlRows changed(db_.Handle(), QStringLiteral("SELECT nameSortKey, name, id FROM song "
                                                 "WHERE rowid = ?1 AND idAlbum IS NOT NULL"));
  std::vector<QByteArray> titles;
  std::vector<std::size_t> keyless;
  for (const std::int64_t rowid : rows) {
    changed.Bind(1, rowid);
    if (changed.Next()) {
      const int keyType = changed.Type(0);
      if (keyType != SQLITE_NULL && keyType != SQLITE_BLOB) return false;
      Placed p{std::string(changed.Bytes(0)), std::string(changed.Utf8(2)), changed.IsNull(2), rowid};
      if (keyType == SQLITE_NULL) {
        keyless.push_back(placed.size());
        const std::string_view title = changed.Utf8(1);
        titles.push_back(changed.IsNull(1) ? QByteArray() : QByteArray(title.data(), qsizetype(title.size())));
      }
      placed.push_back(std::move(p));
    }
    changed.Reset();
  }
  const std::vector<QByteArray> keys = platform::db::ThaiSortKeysOfUtf8(titles);
  for (std::size_t k = 0; k < keyless.size(); ++k)
    if (!titles[k].isNull()) placed[keyless[k]].key.assign(keys[k].constData(), std::size_t(keys[k].size()));
  madeKeys_ = !keyless.empty();
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return Before(a.Place(), b.Place()); });
  return true;
}

bool TvSongListPatch::Before(const TitlePlace& a, const TitlePlace& b) {
  if (const int c = tvorder::CompareBytes(a.key, b.key)) return c < 0;
  if (a.idNull != b.idNull) return a.idNull;
  if (const int c = tvorder::CompareNoCase(a.id, b.id)) return c < 0;
  return a.rowid < b.rowid;
}

void TvSongListPatch::NoteChanged(const std::vector<std::int64_t>& rows) {
  changedRows_ = rows;
  const std::int64_t last = rows.empty() ? -1 : rows.back();
  if (last >= kMostBitRows) return;
  changedBits_.assign(std::size_t(last / 64 + 1), 0);
  for (const std::int64_t rowid : rows)
    if (rowid >= 0) changedBits_[std::size_t(rowid / 64)] |= std::uint64_t(1) << (rowid % 64);
}

bool TvSongListPatch::IsChanged(std::int64_t rowid) const {
  if (changedRows_.empty()) return false;
  if (changedRows_.back() < kMostBitRows) {
    if (rowid < 0) return std::binary_search(changedRows_.begin(), changedRows_.end(), rowid);
    const auto word = std::size_t(rowid / 64);
    return word < changedBits_.size() && (changedBits_[word] >> (rowid % 64) & 1) != 0;
  }
  return std::binary_search(changedRows_.begin(), changedRows_.end(), rowid);
}

TvSongListPatch::KeptPlaces::KeptPlaces(const TvSongIndex& kept) {
  const auto songs = std::size_t(kept.count_);
  std::int64_t last = -1;
  bool negative = false;
  for (const std::int64_t rowid : kept.rowid_) {
    last = std::max(last, rowid);
    negative = negative || rowid < 0;
  }
  // Rowids as dense as most libraries keep them: a place per rowid.
  if (!negative && last < std::int64_t(4 * songs + 1'000'000)) {
    first_.assign(std::size_t(last + 1), -1);
    for (std::size_t i = songs; i-- > 0;) first_[std::size_t(kept.rowid_[i])] = int(i);
    return;
  }
  sorted_.reserve(songs);
  for (std::size_t i = 0; i < songs; ++i) sorted_.push_back({kept.rowid_[i], int(i)});
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

int TvSongListPatch::KeptPlaces::Of(std::int64_t rowid) const {
  if (sorted_.empty()) return rowid >= 0 && std::size_t(rowid) < first_.size() ? first_[std::size_t(rowid)] : -1;
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), rowid,
                                   [](const auto& place, std::int64_t r) { return place.first < r; });
  return at != sorted_.end() && at->first == rowid ? at->second : -1;
}

bool TvSongListPatch::PlaceInTitleOrder(const std::vector<std::int64_t>& rows, const TvSongIndex& kept) {
  NoteChanged(rows);
  if (!TitleOrderOfChanged(rows, placed_)) return false;
  // Each row read again goes before the first kept song of the first row
  // after it in the order the full read walks (TvTitleRead: the title
  // index), sought in that index from its key on; none: at the end.
  const KeptPlaces places(kept);
  TvSqlRows after(db_.Handle(), QStringLiteral("SELECT rowid, id, nameSortKey FROM song INDEXED BY song_name_key "
                                               "WHERE idAlbum IS NOT NULL AND nameSortKey >= ?1 ORDER BY nameSortKey, id"));
  int last = 0;
  std::int64_t stepped = 0;
  for (const Placed& p : placed_) {
    after.Bind(1, SQLITE_BLOB, p.key, 0);
    int at = kept.count_;
    while (after.Next()) {
      // Rows of no kept song (their files missing: a disk not there)
      // passed over again and again: a full read is as quick.
      if (++stepped > kMostStepped) return false;
      const std::int64_t rowid = after.Int64(0);
      if (IsChanged(rowid) || Before({after.Bytes(2), after.Utf8(1), after.IsNull(1), rowid}, p.Place())) continue;
      if (const int first = places.Of(rowid); first >= 0) {
        at = first;
        break;
      }
    }
    after.Reset();
    // Rows alike in key and code keep one order.
    last = std::max(last, at);
    placedAt_.push_back(last);
  }
  return true;
}

void TvSongListPatch::AddKeptPieces(const TvSongIndex& kept, int from, int to,
                                    std::vector<TvSongIndex::Piece>& pieces) const {
  // In runs between the songs of the rows read again.
  int run = from;
  for (int at = from; at < to; ++at) {
    if (!IsChanged(kept.rowid_[std::size_t(at)])) continue;
    if (at > run) pieces.push_back({false, run, at});
    run = at + 1;
  }
  if (to > run) pieces.push_back({false, run, to});
}

void TvSongListPatch::Merge(TvSongIndex& kept, const TvSongIndex& fresh) const {
  std::vector<TvSongIndex::Piece> pieces;
  int at = 0;
  for (std::size_t k = 0; k < placed_.size(); ++k) {
    AddKeptPieces(kept, at, placedAt_[k], pieces);
    at = placedAt_[k];
    const auto [first, last] = std::equal_range(fresh.rowid_.begin(), fresh.rowid_.end(), placed_[k].rowid);
    if (last > first) pieces.push_back({true, int(first - fresh.rowid_.begin()), int(last - fresh.rowid_.begin())});
  }
  AddKeptPieces(kept, at, kept.count_, pieces);
  kept.Splice(pieces, fresh);
}

}  // namespace player
