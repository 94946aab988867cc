#include "player/search/TvSongListPatch.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <unordered_set>

#include "core/Schema.h"
#include "platform/basic/AsciiCase.h"
#include "platform/db/ThaiSortKey.h"
#include "platform/db/Connection.h"
#include "player/search/TvPackedText.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListRead.h"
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

// The NOCASE collation: ASCII letters without regard to case.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<unsigned char>(platform::AsciiLower(a[k]));
    const auto y = static_cast<unsigned char>(platform::AsciiLower(b[k]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareBytes(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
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
    if (!PlaceInTitleOrder(rows)) return false;
    read.ReadRows(rows);
  }
  // The folders are listed with the library free for other programs.
  read.PackRowsRead();
  listedAgain_ = read.ListedFolders();
  if (!Merge(kept, fresh, rows, into)) {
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
  if (const int c = CompareBytes(a.key, b.key)) return c < 0;
  if (a.idNull != b.idNull) return a.idNull;
  if (const int c = CompareNoCase(a.id, b.id)) return c < 0;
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

bool TvSongListPatch::PlaceInTitleOrder(const std::vector<std::int64_t>& rows) {
  NoteChanged(rows);
  std::vector<Placed> placed;
  if (!TitleOrderOfChanged(rows, placed)) return false;
  // The other rows in the order the full read walks (TvTitleRead): the
  // title index, rows alike in key and code in the index's own order; each
  // row read again placed before the first of them it sorts before.
  TvSqlRows walk(db_.Handle(), QStringLiteral("SELECT rowid, id, nameSortKey FROM song INDEXED BY song_name_key "
                                              "WHERE idAlbum IS NOT NULL ORDER BY nameSortKey, id"));
  auto next = placed.begin();
  const auto put = [&](std::int64_t rowid, std::string_view code) {
    order_.push_back(rowid);
    codes_.append(code);
    codeEnd_.push_back(std::uint32_t(codes_.size()));
  };
  while (walk.Next()) {
    const std::int64_t rowid = walk.Int64(0);
    if (IsChanged(rowid)) continue;
    // A key missing or not ours on a row no change names: not the list's order.
    if (walk.Type(2) != SQLITE_BLOB) return false;
    const TitlePlace here{walk.Bytes(2), walk.Utf8(1), walk.IsNull(1), rowid};
    for (; next != placed.end() && Before(next->Place(), here); ++next) put(next->rowid, next->id);
    put(rowid, here.id);
  }
  for (; next != placed.end(); ++next) put(next->rowid, next->id);
  return true;
}

std::string_view TvSongListPatch::CodeAt(std::size_t place) const {
  const std::uint32_t begin = place == 0 ? 0 : codeEnd_[place - 1];
  return std::string_view(codes_).substr(begin, codeEnd_[place] - begin);
}

bool TvSongListPatch::SameCode(const TvSongIndex& list, int i, std::string_view code) {
  if (!list.packed(i)) return list.fallback_.at(i).id == QString::fromUtf8(code.data(), qsizetype(code.size()));
  std::string packed(code.size(), '\0');
  const char* end = tvpacked::PackUtf8To(code, false, packed.data());
  if (!end) return false;
  packed.resize(std::size_t(end - packed.data()));
  return packed.size() == list.fields_[std::size_t(i)].id &&
         std::memcmp(list.bytes(i), packed.data(), packed.size()) == 0;
}

bool TvSongListPatch::Merge(const TvSongIndex& kept, const TvSongIndex& fresh, const std::vector<std::int64_t>& rows,
                            TvSongIndex& into) const {
  const auto changed = [&](std::int64_t rowid) { return IsChanged(rowid); };
  into.Reserve(kept.count_ + fresh.count_, kept.paths_.size() + fresh.paths_.size(),
               kept.text_.size() + fresh.text_.size());
  const int keptSongs = kept.count_;
  // Kept songs [run, at) wait to be appended in one piece.
  int run = 0, at = 0;
  const auto passChanged = [&] {
    if (at == keptSongs || !changed(kept.rowid_[std::size_t(at)])) return;
    into.AppendRange(kept, run, at);
    while (at < keptSongs && changed(kept.rowid_[std::size_t(at)])) ++at;
    run = at;
  };
  for (std::size_t place = 0; place < order_.size(); ++place) {
    const std::int64_t rowid = order_[place];
    if (changed(rowid)) {
      into.AppendRange(kept, run, at);
      run = at;
      const auto [first, last] = std::equal_range(fresh.rowid_.begin(), fresh.rowid_.end(), rowid);
      into.AppendRange(fresh, int(first - fresh.rowid_.begin()), int(last - fresh.rowid_.begin()));
      continue;
    }
    passChanged();
    for (; at < keptSongs && kept.rowid_[std::size_t(at)] == rowid; ++at)
      if (!SameCode(kept, at, CodeAt(place))) return false;
  }
  passChanged();
  // Every kept song met in the walk: the list fits the library.
  if (at != keptSongs) return false;
  into.AppendRange(kept, run, at);
  return into.RowidsKnown();
}

}  // namespace player
