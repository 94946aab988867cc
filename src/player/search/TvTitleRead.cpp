#include "player/search/TvTitleRead.h"

#include <algorithm>
#include <memory>
#include <limits>
#include <sqlite3.h>

#include "platform/basic/Threads.h"
#include "platform/db/ThaiSortKey.h"
#include "player/search/TvSqlOrder.h"
#include "player/search/TvSqlRows.h"

namespace player {

namespace {

// The cells of a batch row, after the columns the read orders by.
const char* const kRowColumns = "id, name, namesong, pathFileTo, TimeStart, TimeStop, idAlbum";

// SQLite's order of the types of a value: NULL, numbers, text, blobs.
std::uint8_t TypeOrder(int type) {
  switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
  }
}

// The first 8 bytes, as a number that orders as the bytes do.
std::uint64_t Prefix(std::string_view bytes) {
  std::uint64_t prefix = 0;
  for (std::size_t k = 0; k < 8; ++k)
    prefix = prefix << 8 | (k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u);
  return prefix;
}

}  // namespace

TvTitleRead::TvTitleRead(sqlite3* db, Keys keys, std::size_t batchRows, std::size_t chunkRows, Parts parts)
    : db_(db), keys_(keys), batchRows_(std::max<std::size_t>(batchRows, 1)),
      chunkRows_(std::max<std::size_t>(chunkRows, 1)),
      parts_{std::max<std::size_t>(parts.keyRows, 1), std::max<std::size_t>(parts.sortRows, 1),
             std::max(parts.sortCores, 1u)} {}

void TvTitleRead::AppendRow(std::deque<TvSongBatch>& into, const TvSqlRows& rows, int firstCell) {
  // Where the rows go as they come, in order: batches of batchRows rows,
  // each given its room at once, a quarter more than the largest one took
  // (a batch that outgrew its room would be copied whole; room never
  // written costs no memory), the pages of as much as that one took
  // taken in one call.
  if (into.empty() || into.back().size() == batchRows_) {
    if (!into.empty()) largestBatch_ = std::max(largestBatch_, into.back().CellBytes());
    into.emplace_back();
    into.back().Reserve(batchRows_, largestBatch_ + largestBatch_ / 4, largestBatch_);
  }
  TvSongBatch& batch = into.back();
  batch.AddRow([&](int c) { return rows.Utf8(firstCell + c); });
  if (batch.size() == batchRows_ && afterBatch_) afterBatch_(batch);
}

void TvTitleRead::Read(std::deque<TvSongBatch>& into, std::vector<std::uint32_t>& order) {
  into.clear();
  order.clear();
  if (keys_ == Keys::All) {
    WalkTitleIndex(into);
    return;
  }
  ReadRowsAndKeys(into);
  MakeMissingKeys(into);
  order = TitleOrder();
  entries_ = {};
  text_ = {};
}

void TvTitleRead::ChunkDone() {
  if (afterChunk_) afterChunk_();
}

bool TvTitleRead::LastKey::Is(const TvSqlRows& rows, int c) const {
  const int t = rows.Type(c);
  if (t != type) return false;
  if (t == SQLITE_NULL) return true;
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return rows.Double(c) == number;
  return rows.Bytes(c) == bytes;
}

void TvTitleRead::LastKey::Take(const TvSqlRows& rows, int c) {
  type = rows.Type(c);
  number = rows.Double(c);
  const std::string_view b = type == SQLITE_TEXT || type == SQLITE_BLOB ? rows.Bytes(c) : std::string_view();
  bytes.assign(b.data(), b.size());
  rowids.clear();
  earlier = 0;
}

void TvTitleRead::LastKey::NextChunk() {
  std::sort(rowids.begin(), rowids.end());
  earlier = rowids.size();
}

bool TvTitleRead::LastKey::ReadEarlier(std::int64_t rowid) const {
  return std::binary_search(rowids.begin(), rowids.begin() + std::ptrdiff_t(earlier), rowid);
}

void TvTitleRead::LastKey::BindTo(TvSqlRows& rows, int index) const { rows.Bind(index, type, bytes, number); }

void TvTitleRead::WalkTitleIndex(std::deque<TvSongBatch>& into) {
  // Each chunk goes on at the last key read; the rows of that key read
  // already (by rowid) are passed over.
  const QString select = QStringLiteral("SELECT nameSortKey, rowid, ") + QString::fromLatin1(kRowColumns) +
                         QStringLiteral(" FROM song INDEXED BY song_name_key WHERE idAlbum IS NOT NULL ");
  const QString order = QStringLiteral(" ORDER BY nameSortKey, id LIMIT ?1");
  TvSqlRows first(db_, select + order), next(db_, select + QStringLiteral("AND nameSortKey >= ?2") + order);
  LastKey last;
  for (bool more = true, started = false; more; started = true) {
    TvSqlRows& rows = started ? next : first;
    const std::size_t limit = chunkRows_ + last.rowids.size();
    rows.Bind(1, std::int64_t(limit));
    if (started) last.BindTo(rows, 2);
    last.NextChunk();
    std::size_t stepped = 0;
    while (rows.Next()) {
      ++stepped;
      const std::int64_t rowid = rows.Int64(1);
      if (!last.Is(rows, 0)) {
        last.Take(rows, 0);
      } else if (last.ReadEarlier(rowid)) {
        continue;
      }
      last.rowids.push_back(rowid);
      AppendRow(into, rows, 2);
    }
    rows.Reset();
    more = stepped == limit;
    ChunkDone();
  }
}

void TvTitleRead::ReadRowsAndKeys(std::deque<TvSongBatch>& into) {
  // Every row in rowid chunks, with its stored key (with keys to trust):
  // each batch handed over as soon as it is whole, while the keys wait for
  // the read's end. The keys missing are made afterwards on every core,
  // from the titles in the batches (MakeMissingKeys).
  const QString key = keys_ == Keys::Some ? QStringLiteral("nameSortKey") : QStringLiteral("NULL");
  TvSqlRows rows(db_, QStringLiteral("SELECT rowid, ") + key + QStringLiteral(", ") + QString::fromLatin1(kRowColumns) +
                          QStringLiteral(" FROM song WHERE rowid > ?1 AND idAlbum IS NOT NULL ORDER BY rowid LIMIT ?2"));
  ReserveEntries();
  rows.Bind(2, std::int64_t(chunkRows_));
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  for (bool more = true; more;) {
    rows.Bind(1, after);
    std::size_t stepped = 0;
    while (rows.Next()) {
      ++stepped;
      after = rows.Int64(0);
      KeepEntry(rows);
      AppendRow(into, rows, 2);
    }
    rows.Reset();
    more = stepped == chunkRows_;
    ChunkDone();
  }
}

void TvTitleRead::ReserveEntries() {
  // Room for a song per rowid up to the last one (most libraries leave few
  // gaps), taken once: no copy of what was read while the read grows. Only
  // the pages written are ever touched.
  constexpr std::int64_t kMostReserved = 4'000'000;
  TvSqlRows last(db_, QStringLiteral("SELECT max(rowid) FROM song"));
  const std::int64_t rowids = last.Next() ? std::clamp<std::int64_t>(last.Int64(0), 0, kMostReserved) : 0;
  last.Reset();
  entries_.reserve(std::size_t(rowids));
  missing_.reserve(std::size_t(rowids));
  text_.reserve(std::size_t(rowids) * 12);
}

void TvTitleRead::KeepEntry(const TvSqlRows& rows) {
  // Columns: rowid, key, then the row's cells (id, name, ...).
  constexpr int kKey = 1, kId = 2, kTitle = 3;
  Entry e{};
  e.rowid = rows.Int64(0);
  e.titleNull = rows.IsNull(kTitle);
  if (rows.IsNull(kKey)) {
    missing_.push_back(std::uint32_t(entries_.size()));
  } else {
    e.keyType = TypeOrder(rows.Type(kKey));
    const std::string_view keyBytes = e.keyType >= 2 ? rows.Bytes(kKey) : std::string_view();
    e.keyNumber = e.keyType == 1 ? rows.Double(kKey) : 0;
    e.prefix = Prefix(keyBytes);
    e.keyAt = std::uint32_t(text_.size());
    e.keyLength = std::uint32_t(keyBytes.size());
    text_.append(keyBytes);
  }
  e.idNull = rows.IsNull(kId);
  const std::string_view id = rows.Utf8(kId);
  e.idAt = std::uint32_t(text_.size());
  e.idLength = std::uint32_t(id.size());
  text_.append(id);
  entries_.push_back(e);
}

void TvTitleRead::MakeMissingKeys(const std::deque<TvSongBatch>& batches) {
  // As thai_sort_key(name) makes them: a blob, empty for a missing title.
  // A part at a time, so that only a part's keys are held at once beside
  // the list. The room for every key beside the codes is made once, as
  // much as the first part's keys foretell.
  const std::size_t atOnce = parts_.keyRows;
  for (std::size_t from = 0; from < missing_.size(); from += atOnce) {
    const std::size_t end = std::min(missing_.size(), from + atOnce);
    std::vector<QByteArray> titles;
    titles.reserve(end - from);
    for (std::size_t k = from; k < end; ++k) {
      const std::uint32_t place = missing_[k];
      const std::string_view title =
          batches[place / batchRows_].CellsOf(place % batchRows_)[TvSongBatch::kTitleCell];
      titles.push_back(QByteArray::fromRawData(title.data(), qsizetype(title.size())));
    }
    const std::vector<QByteArray> keys = platform::db::ThaiSortKeysOfUtf8(titles);
    if (from == 0) {
      std::size_t bytes = 0;
      for (const QByteArray& key : keys) bytes += std::size_t(key.size());
      const std::size_t parts = (missing_.size() + atOnce - 1) / atOnce;
      text_.reserve(text_.size() + bytes * parts + bytes * parts / 8);
    }
    for (std::size_t k = from; k < end; ++k) {
      Entry& e = entries_[missing_[k]];
      const QByteArray& made = keys[k - from];
      const std::string_view key =
          e.titleNull ? std::string_view() : std::string_view(made.constData(), std::size_t(made.size()));
      e.keyType = TypeOrder(SQLITE_BLOB);
      e.prefix = Prefix(key);
      e.keyAt = std::uint32_t(text_.size());
      e.keyLength = std::uint32_t(key.size());
      text_.append(key);
    }
  }
  missing_ = {};
}

bool TvTitleRead::Before(const Entry& a, const Entry& b) const {
  if (a.keyType != b.keyType) return a.keyType < b.keyType;
  if (a.keyType == 1 && a.keyNumber != b.keyNumber) return a.keyNumber < b.keyNumber;
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  if (int c = tvorder::CompareBytes({text_.data() + a.keyAt, a.keyLength}, {text_.data() + b.keyAt, b.keyLength}))
    return c < 0;
  if (a.idNull != b.idNull) return a.idNull;
  if (int c = tvorder::CompareNoCase({text_.data() + a.idAt, a.idLength}, {text_.data() + b.idAt, b.idLength}))
    return c < 0;
  return a.rowid < b.rowid;
}

std::vector<std::uint32_t> TvTitleRead::TitleOrder() const {
  // The entries were kept a row each in the order the rows were added to
  // the batches: an entry's number is its row's place there.
  // Sorted by what tells most songs apart, packed close together; the
  // entries themselves looked at only where that is alike.
  struct Place {
    std::uint64_t prefix;
    std::uint32_t entry;
    std::uint8_t keyType;
  };
  std::vector<Place> places(entries_.size());
  for (std::size_t k = 0; k < entries_.size(); ++k)
    places[k] = {entries_[k].prefix, std::uint32_t(k), entries_[k].keyType};
  const auto before = [&](const Place& a, const Place& b) {
    if (a.keyType != b.keyType) return a.keyType < b.keyType;
    // Numbers go by their value first, not by the prefix (none).
    if (a.keyType != 1 && a.prefix != b.prefix) return a.prefix < b.prefix;
    return Before(entries_[a.entry], entries_[b.entry]);
  };
  // A part per core, sorted side by side, then merged a part at a time.
  const std::size_t parts = std::clamp<std::size_t>(places.size() / parts_.sortRows, 1, parts_.sortCores);
  const auto partBegin = [&](std::size_t part) { return places.begin() + std::ptrdiff_t(places.size() * part / parts); };
  platform::RunParts(parts, [&](std::size_t part) { std::sort(partBegin(part), partBegin(part + 1), before); });
  for (std::size_t part = 1; part < parts; ++part)
    std::inplace_merge(places.begin(), partBegin(part), partBegin(part + 1), before);
  std::vector<std::uint32_t> order(places.size());
  for (std::size_t k = 0; k < places.size(); ++k) order[k] = places[k].entry;
  return order;
}

}  // namespace player
