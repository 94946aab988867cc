#include "player/search/TvSongIndex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <thread>
#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "platform/basic/AsciiCase.h"
#include "platform/basic/LargePages.h"
#include "platform/basic/Threads.h"
#include "player/search/TvByteSearch.h"
#include "player/search/TvPackedText.h"
#include "player/search/TvSearchPool.h"
#include "player/search/TvSongListRead.h"
#include "player/search/TvSongListSnapshot.h"

namespace player {

namespace {

// Matches kept for narrowing, in songs over every level; beyond it the
// levels between the first and the last are dropped.
constexpr std::size_t kKeptMatches = 4'000'000;

void AppendBytes(TvSongIndex::Bytes& to, std::string_view bytes) { AppendRaw(to, bytes.data(), bytes.size()); }

// A byte value's bits grown to `words`, the new ones 0, their fresh pages
// taken in one call.
void GrowBits(std::vector<std::uint64_t>& bits, std::size_t words) {
  if (bits.capacity() < words) {
    bits.reserve(words);
    platform::CommitPages(bits.data() + bits.size(), (words - bits.size()) * sizeof(std::uint64_t));
  }
  bits.resize(words, 0);
}

// Ors bits [from, from + n) of `bits` (missing words: none set) into
// `into` from bit `at` on (`into` long enough).
void OrBits(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t n, std::vector<std::uint64_t>& into,
            std::size_t at) {
  for (std::size_t done = 0; done < n;) {
    const std::size_t source = from + done, target = at + done;
    if (source / 64 >= bits.size()) return;
    const std::size_t take = std::min<std::size_t>(64 - source % 64, n - done);
    std::uint64_t word = bits[source / 64] >> (source % 64);
    if (take < 64) word &= (std::uint64_t(1) << take) - 1;
    done += take;
    if (word == 0) continue;
    into[target / 64] |= word << (target % 64);
    if (target % 64 + take > 64) into[target / 64 + 1] |= word >> (64 - target % 64);
  }
}

// A match list made `size` long for a search to write: room it lacks is
// taken at once, its pages in one call, and what it held is not kept.
template <typename List>
void SizeMatchList(List& list, std::size_t size) {
  if (list.capacity() < size) {
    List room;
    room.reserve(size);
    platform::CommitPages(room.data(), size * sizeof(typename List::value_type));
    list.swap(room);
  }
  list.resize(size);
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

TvSongIndex::TvSongIndex() = default;
TvSongIndex::~TvSongIndex() = default;
TvSongIndex::TvSongIndex(TvSongIndex&& other) noexcept { *this = std::move(other); }

TvSongIndex& TvSongIndex::operator=(TvSongIndex&& other) noexcept {
  if (this == &other) return *this;
  // No late helper may still read either side's texts.
  Settle();
  other.Settle();
  count_ = other.count_;
  text_ = std::move(other.text_);
  start_ = std::move(other.start_);
  fields_ = std::move(other.fields_);
  paths_ = std::move(other.paths_);
  pathStart_ = std::move(other.pathStart_);
  fallback_ = std::move(other.fallback_);
  fallbackIds_ = std::move(other.fallbackIds_);
  holds_ = std::move(other.holds_);
  reservedWords_ = other.reservedWords_;
  levels_.clear();
  spare_ = std::move(other.spare_);
  results_ = std::move(other.results_);
  pool_ = std::move(other.pool_);
  // The other side is left an empty list.
  other.Clear();
  other.reservedWords_ = 0;
  other.spare_.clear();
  return *this;
}

void TvSongIndex::Clear() { Empty(false); }

void TvSongIndex::ClearKeepingRoom() { Empty(true); }

void TvSongIndex::Empty(bool keepRoom) {
  Settle();
  count_ = 0;
  text_.clear();
  start_.assign(1, 0);
  fields_.clear();
  paths_.clear();
  pathStart_.assign(1, 0);
  fallback_.clear();
  fallbackIds_.clear();
  for (auto& bits : holds_) {
    if (keepRoom)
      std::fill(bits.begin(), bits.end(), 0);
    else
      bits.clear();
  }
  if (keepRoom) return;
  spare_.clear();
  results_ = {};
  textMatches_ = {};
  text_.shrink_to_fit();
  paths_.shrink_to_fit();
}

void TvSongIndex::Add(const TvSong& input) {
  Settle();
  const int i = count_++;
  const QString album = input.album.toLower(), path = input.path.toLower(), title = input.title.toLower();
  const QString haystack = input.id + QLatin1Char('@') + album + QLatin1Char('$') + path + QLatin1Char('%') +
                           input.timeStart + QStringLiteral("*!*") + input.timeStop + QStringLiteral("*+*") + title +
                           QStringLiteral(" #% ") + input.artist.toLower() + QStringLiteral(" # ") + input.id;
  const std::size_t textBefore = text_.size();
  // Lower-casing keeps the length of every character that packs.
  std::string packedText, packedPath;
  const bool ok = haystack.size() < kUnknown && input.path.size() == path.size() &&
                  tvpacked::Pack(haystack, packedText) && tvpacked::Pack(input.path, packedPath);
  if (ok) {
    AppendBytes(text_, packedText);
    AppendBytes(paths_, packedPath);
  }
  if (ok) {
    fields_.push_back({std::uint16_t(input.id.size()), std::uint16_t(album.size()), std::uint16_t(path.size()),
                       std::uint16_t(input.timeStart.size()), std::uint16_t(input.timeStop.size()),
                       std::uint16_t(title.size())});
    IndexBytes(i, textBefore);
  } else {
    // Kept as it is and searched as text.
    fields_.push_back({0, 0, 0, 0, 0, 0});
    TvSong song = input;
    song.haystack = haystack;
    fallback_.emplace(i, std::move(song));
    fallbackIds_.push_back(i);
  }
  start_.push_back(std::uint32_t(text_.size()));
  pathStart_.push_back(std::uint32_t(paths_.size()));
}

void TvSongIndex::IndexBytes(int i, std::size_t textBefore) {
  // The byte values the song holds, gathered first: a song's text holds
  // each of them several times.
  std::array<std::uint64_t, 4> held{};
  for (std::size_t k = textBefore; k < text_.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text_[k]);
    held[byte / 64] |= std::uint64_t(1) << (byte % 64);
  }
  const std::size_t words = std::size_t(i) / 64 + 1;
  const std::uint64_t bit = std::uint64_t(1) << (i % 64);
  for (std::size_t w = 0; w < held.size(); ++w)
    for (std::uint64_t values = held[w]; values != 0; values &= values - 1) {
      auto& bits = holds_[w * 64 + std::size_t(__builtin_ctzll(values))];
      if (bits.size() < words) GrowBits(bits, std::max(words, reservedWords_));
      bits[words - 1] |= bit;
    }
}

bool TvSongIndex::AddPacked(std::string_view id, std::string_view title, std::string_view artist,
                            std::string_view start, std::string_view stop, const PackedAlbum& album,
                            std::string_view name) {
  if (!album.packs || name.starts_with('/') || name.starts_with('\\')) return false;
  Settle();
  // Written in place into room for the most the text can take (a cell
  // packs to at most its UTF-8 bytes), then cut to what it took.
  const std::size_t before = text_.size();
  text_.resize(before + PackedTextBytes(id.size(), album.nameLower.size(), album.folderLower.size() + 1 + name.size(),
                                        start.size(), stop.size(), title.size(), artist.size()));
  char* at = text_.data() + before;
  const auto put = [&](std::string_view part) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  };
  const auto pack = [&](std::string_view utf8, bool lower, std::size_t& length) {
    char* const from = at;
    at = tvpacked::PackUtf8To(utf8, lower, at);
    if (!at) return false;
    length = std::size_t(at - from);
    return true;
  };
  std::size_t idLength = 0, startLength = 0, stopLength = 0, titleLength = 0, artistLength = 0, idAgain = 0;
  bool ok = pack(id, false, idLength);
  if (ok) {
    put("@");
    put(album.nameLower);
    put("$");
    put(album.folderLower);
    put("/");
    for (const char c : name) *at++ = platform::AsciiLower(c);
    put("%");
    ok = pack(start, false, startLength);
  }
  if (ok) {
    put("*!*");
    ok = pack(stop, false, stopLength);
  }
  if (ok) {
    put("*+*");
    ok = pack(title, true, titleLength);
  }
  if (ok) {
    put(" #% ");
    ok = pack(artist, true, artistLength);
  }
  if (ok) {
    put(" # ");
    ok = pack(id, false, idAgain);
  }
  if (!ok || std::size_t(at - (text_.data() + before)) >= kUnknown) {
    text_.resize(before);
    return false;
  }
  text_.resize(std::size_t(at - text_.data()));
  const int i = count_++;
  fields_.push_back({std::uint16_t(idLength), std::uint16_t(album.nameLower.size()),
                     std::uint16_t(album.folder.size() + 1 + name.size()), std::uint16_t(startLength),
                     std::uint16_t(stopLength), std::uint16_t(titleLength)});
  AppendBytes(paths_, album.folder);
  paths_.push_back('/');
  AppendBytes(paths_, name);
  IndexBytes(i, before);
  start_.push_back(std::uint32_t(text_.size()));
  pathStart_.push_back(std::uint32_t(paths_.size()));
  return true;
}

void TvSongIndex::Reserve(int songs, std::size_t pathBytes, std::size_t textBytes) {
  Settle();
  const auto n = std::size_t(std::max(songs, 0));
  if (textBytes == 0) {
    // Untouched room costs address space, not memory; a list that outgrows
    // its room is copied whole, the old and the new one held at once.
    pathBytes = std::max(pathBytes, n * 48);
    textBytes = std::max(n * 128, pathBytes + n * 96);
  }
  text_.reserve(textBytes);
  paths_.reserve(pathBytes);
  start_.reserve(n + 1);
  pathStart_.reserve(n + 1);
  fields_.reserve(n);
  reservedWords_ = n / 64 + 1;
  // Written once from start to end while the list is read.
  platform::AdviseLargePages(text_.data(), text_.capacity());
  platform::AdviseLargePages(paths_.data(), paths_.capacity());
}

std::size_t TvSongIndex::PackedTextBytes(std::size_t id, std::size_t album, std::size_t path, std::size_t start,
                                         std::size_t stop, std::size_t title, std::size_t artist) {
  // id "@" album "$" path "%" start "*!*" stop "*+*" title " #% " artist " # " id
  return id + 1 + album + 1 + path + 1 + start + 3 + stop + 3 + title + 4 + artist + 3 + id;
}

QString TvSongIndex::searchText(int i) const {
  if (i < 0 || i >= count_) return {};
  if (!packed(i)) return fallback_.at(i).haystack;
  return tvpacked::Unpack(bytes(i), length(i));
}

TvSong TvSongIndex::song(int i) const {
  if (i < 0 || i >= count_) return {};
  if (!packed(i)) return fallback_.at(i);
  const Fields& f = fields_[i];
  const char* b = bytes(i);
  std::size_t at = 0;
  const auto take = [&](std::size_t n, std::size_t separator) {
    QString part = tvpacked::Unpack(b + at, n);
    at += n + separator;
    return part;
  };
  TvSong s;
  s.id = take(f.id, 1);         // "@"
  s.album = take(f.album, 1);   // "$"
  at += f.path + 1;             // the lower-cased path; "%"
  s.timeStart = take(f.start, 3);  // "*!*"
  s.timeStop = take(f.stop, 3);    // "*+*"
  s.title = take(f.title, 4);      // " #% "
  const std::size_t artist = length(i) - at - 3 - f.id;
  s.artist = take(artist, 3);      // " # "
  s.path = tvpacked::Unpack(paths_.data() + pathStart_[i], pathStart_[i + 1] - pathStart_[i]);
  s.haystack = tvpacked::Unpack(b, length(i));
  return s;
}

void TvSongIndex::Load() {
  Clear();
  QVariant cacheSize;
  core::Guard(QStringLiteral("frmFindMusicTV"), QStringLiteral("Form_Load"), [&] {
    cacheSize = core::Conn().Scalar(QStringLiteral("PRAGMA cache_size"));
    Read(core::Conn());
  });
  // The whole library went through the page cache once; the list lives here now.
  if (core::Conn().IsOpen()) {
    sqlite3_db_release_memory(core::Conn().Handle());
    if (cacheSize.isValid())
      core::Guard(QStringLiteral("frmFindMusicTV"), QStringLiteral("Form_Load"), [&] {
        core::Conn().Execute(QStringLiteral("PRAGMA cache_size = ") + QString::number(cacheSize.toLongLong()));
      });
  }
  ReleaseFreedMemory();
}

void TvSongIndex::ReleaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void TvSongIndex::KeepLargeBlocksApart() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void TvSongIndex::Read(platform::db::Connection& db) {
  // The library's state is taken before anything of it is read.
  TvSongListSnapshot snapshot(db);
  if (snapshot.Load(*this)) {
    PrepareSearch();
    return;
  }
  TvSongListRead read(*this, db);
  read.Run();
  snapshot.Save(read.ListedFolders(), *this);
}

void TvSongIndex::PrepareSearch() {
  if (std::size_t(count_) > kSongsPerPart) Pool();
  PrepareLevels();
  // The room of an answer of every song, before a key is typed: the first
  // key is often the longest answer.
  if (count_ > 0) KeptResult(std::size_t(count_));
}

void TvSongIndex::PrepareLevels() {
  spare_.clear();
  if (count_ == 0) return;
  const auto songs = std::size_t(count_);
  // On the calling thread alone: the pages are the process's either way,
  // and threads taking fresh pages side by side only contend for them (on
  // 8 cores that took twice the processor time of one thread).
  std::vector<LevelPtr> levels(kPreparedLevels);
  for (LevelPtr& level : levels) {
    level = std::make_shared<Level>();
    // Their pages made the process's before a key is typed: in one call, or
    // written once where the system cannot.
    level->ids.resize(songs);
    level->pos.resize(songs);
    if (!platform::CommitPages(level->ids.data(), songs * sizeof(std::uint32_t)))
      std::fill(level->ids.begin(), level->ids.end(), 0);
    if (!platform::CommitPages(level->pos.data(), songs * sizeof(std::uint16_t)))
      std::fill(level->pos.begin(), level->pos.end(), 0);
    level->ids.clear();
    level->pos.clear();
  }
  spare_ = std::move(levels);
}

void TvSongIndex::Append(const TvSongIndex& part) { AppendRange(part, 0, part.count_); }

void TvSongIndex::AppendRange(const TvSongIndex& part, int from, int to) {
  if (to <= from) return;
  Settle();
  const auto base = std::size_t(count_), first = std::size_t(from), last = std::size_t(to);
  const std::size_t n = last - first;
  const std::size_t textBase = text_.size(), pathBase = paths_.size();
  const std::uint32_t textFrom = part.start_[first], pathFrom = part.pathStart_[first];
  AppendBytes(text_, {part.text_.data() + textFrom, part.start_[last] - textFrom});
  for (std::size_t k = first + 1; k <= last; ++k) start_.push_back(std::uint32_t(textBase + part.start_[k] - textFrom));
  AppendRaw(fields_, part.fields_.data() + first, n);
  AppendBytes(paths_, {part.paths_.data() + pathFrom, part.pathStart_[last] - pathFrom});
  for (std::size_t k = first + 1; k <= last; ++k)
    pathStart_.push_back(std::uint32_t(pathBase + part.pathStart_[k] - pathFrom));
  for (auto i = std::lower_bound(part.fallbackIds_.begin(), part.fallbackIds_.end(), from);
       i != part.fallbackIds_.end() && *i < to; ++i) {
    const int at = int(base) + (*i - from);
    fallback_.emplace(at, part.fallback_.at(*i));
    fallbackIds_.push_back(at);
  }
  count_ += int(n);
  // The part's bits of those songs, moved to where they land here.
  const std::size_t words = std::size_t(count_) / 64 + 1;
  for (std::size_t b = 0; b < holds_.size(); ++b) {
    const auto& bits = part.holds_[b];
    if (bits.size() * 64 <= first) continue;
    auto& into = holds_[b];
    if (into.size() < words) GrowBits(into, std::max(words, reservedWords_));
    OrBits(bits, first, n, into, base);
  }
}

QVector<int> TvSongIndex::Find(const QString& text) const {
  QVector<int> found;
  if (text.isEmpty()) return found;
  for (int i = 0; i < count_; ++i)
    if (searchText(i).contains(text, Qt::CaseSensitive)) found.append(i);
  return found;
}

TvSongIndex::LevelPtr TvSongIndex::SpareLevel() const {
  // The roomiest that no late helper still holds: the first level of a
  // search is the longest, and a level that outgrows its room takes new
  // pages from the system, each a page fault when first written.
  auto roomiest = spare_.end();
  for (auto it = spare_.begin(); it != spare_.end(); ++it) {
    // What the last helper wrote into it comes before what is written now.
    if ((*it)->jobs.load(std::memory_order_acquire) != 0) continue;
    if (roomiest == spare_.end() || (*it)->ids.capacity() > (*roomiest)->ids.capacity()) roomiest = it;
  }
  if (roomiest != spare_.end()) {
    LevelPtr level = std::move(*roomiest);
    spare_.erase(roomiest);
    level->needle.clear();
    level->ids.clear();
    level->pos.clear();
    return level;
  }
  return std::make_shared<Level>();
}

void TvSongIndex::KeepSpare(LevelPtr level) const {
  if (spare_.size() < kSpareLevels) {
    spare_.push_back(std::move(level));
    return;
  }
  // The room kept is the most there was: a text typed deep into the
  // matches of every song needs a roomy level at each character.
  const auto smallest = std::min_element(spare_.begin(), spare_.end(), [](const LevelPtr& a, const LevelPtr& b) {
    return a->ids.capacity() < b->ids.capacity();
  });
  if ((*smallest)->ids.capacity() < level->ids.capacity()) *smallest = std::move(level);
}

TvSearchPool* TvSongIndex::Pool() const {
  if (!pool_) {
    const unsigned cores = std::min(platform::UsableCores(), kMaxNarrowThreads);
    if (cores > 1) pool_ = std::make_unique<TvSearchPool>(cores - 1);
  }
  return pool_.get();
}

void TvSongIndex::Settle() {
  if (pool_) pool_->WaitIdle();
  levels_.clear();
}

TvSongIndex::LevelPtr TvSongIndex::FirstLevel(unsigned char byte) const {
  // Straight from the bits: where the byte stands is found when the text grows.
  LevelPtr level = SpareLevel();
  level->needle.assign(1, char(byte));
  const auto& bits = holds_[byte];
  std::size_t count = 0;
  for (const std::uint64_t word : bits) count += std::size_t(__builtin_popcountll(word));
  SizeMatchList(level->ids, count);
  std::uint32_t* out = level->ids.data();
  for (std::size_t w = 0; w < bits.size(); ++w)
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
      *out++ = std::uint32_t(w * 64 + std::size_t(__builtin_ctzll(word)));
  SizeMatchList(level->pos, count);
  std::fill(level->pos.begin(), level->pos.end(), kUnknown);
  return level;
}

namespace {

// A few typed bytes compared in place: a library call per song costs more.
inline bool Same(const char* a, const char* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

}  // namespace

std::size_t TvSongIndex::NarrowPart(const Level& from, const std::string& needle, std::size_t begin,
                                    std::size_t end, std::uint32_t* ids, std::uint16_t* pos) const {
  const std::size_t known = from.needle.size();
  const std::size_t n = needle.size();
  const char* tail = needle.data() + known;
  const std::size_t tailSize = n - known;
  // Songs lacking a byte of the new part are passed over without reading them.
  std::array<const std::vector<std::uint64_t>*, 8> needs{};
  std::size_t needCount = 0;
  for (std::size_t t = 0; t < tailSize && needCount < needs.size(); ++t) {
    const auto* bits = &holds_[static_cast<unsigned char>(tail[t])];
    if (std::find(needs.begin(), needs.begin() + needCount, bits) == needs.begin() + needCount)
      needs[needCount++] = bits;
  }
  const auto holdsAll = [&](std::uint32_t i) {
    for (std::size_t k = 0; k < needCount; ++k) {
      const auto& bits = *needs[k];
      if (i / 64 >= bits.size() || !((bits[i / 64] >> (i % 64)) & 1u)) return false;
    }
    return true;
  };
  const char* const textEnd = text_.data() + text_.size();
  std::size_t found = 0;
  for (std::size_t k = begin; k < end; ++k) {
    if (!holdsAll(from.ids[k])) continue;
    const int i = int(from.ids[k]);
    const char* b = bytes(i);
    const std::size_t size = length(i);
    const std::size_t p = from.pos[k];
    // The longer text first occurs where the shorter one does, or later.
    std::size_t q;
    if (p != kUnknown && p + n <= size && Same(tail, b + p + known, tailSize))
      q = p;
    else
      q = tvpacked::FindFrom(std::string_view(b, size), needle, p == kUnknown ? 0 : p + 1,
                             std::size_t(textEnd - (b + size)));
    if (q == std::string::npos) continue;
    ids[found] = std::uint32_t(i);
    pos[found] = q < kUnknown ? std::uint16_t(q) : kUnknown;
    ++found;
  }
  return found;
}

TvSongIndex::LevelPtr TvSongIndex::Narrow(const LevelPtr& from, const std::string& needle) const {
  LevelPtr level = SpareLevel();
  level->needle = needle;
  // Each part's matches land where the part begins, then close up in order.
  const std::size_t total = from->ids.size();
  SizeMatchList(level->ids, total);
  SizeMatchList(level->pos, total);
  const std::size_t parts = (total + kSongsPerPart - 1) / kSongsPerPart;
  TvSearchPool* pool = parts > 1 ? Pool() : nullptr;
  if (!pool) {
    const std::size_t found = NarrowPart(*from, needle, 0, total, level->ids.data(), level->pos.data());
    level->ids.resize(found);
    level->pos.resize(found);
    return level;
  }
  // What the parts share, held by each: a helper may finish after this
  // returns, writing its part where no one reads it any more.
  struct Again {
    decltype(Level::ids) ids;
    decltype(Level::pos) pos;
  };
  struct Job {
    LevelPtr from, to;
    std::string needle;
    std::vector<std::size_t> found;  // per part, the first copy's matches
    std::vector<Again> again;        // per part, the caller's copy
    Job(LevelPtr f, LevelPtr t) : from(std::move(f)), to(std::move(t)) {
      from->jobs.fetch_add(1, std::memory_order_relaxed);
      to->jobs.fetch_add(1, std::memory_order_relaxed);
    }
    // The last holder, whichever thread, lets the levels go.
    ~Job() {
      from->jobs.fetch_sub(1, std::memory_order_release);
      to->jobs.fetch_sub(1, std::memory_order_release);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
  };
  auto job = std::make_shared<Job>(from, level);
  job->needle = needle;
  job->found.assign(parts, 0);
  job->again.resize(parts);
  const auto bound = [total](std::size_t part) { return std::min(total, part * kSongsPerPart); };
  auto work = std::make_shared<const TvSearchPool::Work>([this, job, bound](std::size_t part, int copy) {
    const std::size_t begin = bound(part), end = bound(part + 1);
    if (copy == 0) {
      job->found[part] = NarrowPart(*job->from, job->needle, begin, end, job->to->ids.data() + begin,
                                    job->to->pos.data() + begin);
      return;
    }
    Again& again = job->again[part];
    again.ids.resize(end - begin);
    again.pos.resize(end - begin);
    const std::size_t found = NarrowPart(*job->from, job->needle, begin, end, again.ids.data(), again.pos.data());
    again.ids.resize(found);
    again.pos.resize(found);
  });
  std::vector<int> copy;
  pool->Run(parts, std::move(work), copy);
  if (std::find(copy.begin(), copy.end(), 1) == copy.end()) {
    std::size_t found = job->found[0];
    for (std::size_t part = 1; part < parts; ++part) {
      const std::size_t at = bound(part), count = job->found[part];
      std::memmove(level->ids.data() + found, level->ids.data() + at, count * sizeof(std::uint32_t));
      std::memmove(level->pos.data() + found, level->pos.data() + at, count * sizeof(std::uint16_t));
      found += count;
    }
    level->ids.resize(found);
    level->pos.resize(found);
    return level;
  }
  // A helper may still be writing into its part of job->to: the level is
  // put together elsewhere, and job->to left to the helper.
  LevelPtr joined = SpareLevel();
  joined->needle = needle;
  std::size_t found = 0;
  for (std::size_t part = 0; part < parts; ++part)
    found += copy[part] == 0 ? job->found[part] : job->again[part].ids.size();
  SizeMatchList(joined->ids, found);
  SizeMatchList(joined->pos, found);
  std::size_t at = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    const std::uint32_t* ids = copy[part] == 0 ? level->ids.data() + bound(part) : job->again[part].ids.data();
    const std::uint16_t* pos = copy[part] == 0 ? level->pos.data() + bound(part) : job->again[part].pos.data();
    const std::size_t count = copy[part] == 0 ? job->found[part] : job->again[part].ids.size();
    std::memcpy(joined->ids.data() + at, ids, count * sizeof(std::uint32_t));
    std::memcpy(joined->pos.data() + at, pos, count * sizeof(std::uint16_t));
    at += count;
  }
  // Its room serves a later search once the late helper lets it go.
  KeepSpare(std::move(level));
  return joined;
}

const TvSongIndex::Level& TvSongIndex::MatchLevel(const std::string& needle) const {
  while (!levels_.empty() && needle.compare(0, levels_.back()->needle.size(), levels_.back()->needle) != 0) {
    KeepSpare(std::move(levels_.back()));
    levels_.pop_back();
  }
  if (levels_.empty()) levels_.push_back(FirstLevel(static_cast<unsigned char>(needle[0])));
  if (levels_.back()->needle.size() < needle.size()) {
    LevelPtr next = Narrow(levels_.back(), needle);
    levels_.push_back(std::move(next));
    std::size_t kept = 0;
    for (const LevelPtr& l : levels_) kept += l->ids.size();
    while (kept > kKeptMatches && levels_.size() > 2) {
      kept -= levels_[1]->ids.size();
      KeepSpare(std::move(levels_[1]));
      levels_.erase(levels_.begin() + 1);
    }
  }
  return *levels_.back();
}

QVector<int>* TvSongIndex::KeptResult(std::size_t size) const {
  for (QVector<int>& kept : results_) {
    // A list a caller still holds is shared: it stays as the caller saw it.
    if (kept.capacity() > 0 && !kept.isDetached()) continue;
    if (std::size_t(kept.capacity()) < size) {
      // Grown seldom, a half more at least but never past the longest
      // answer there can be, its pages taken in one call, not a fault each.
      const std::size_t had = std::size_t(kept.capacity());
      const std::size_t room = std::max(size, std::min(had + had / 2, std::size_t(count_)));
      kept = QVector<int>();
      kept.reserve(qsizetype(room));
      platform::CommitPages(kept.data(), room * sizeof(int));
    }
    kept.resize(qsizetype(size));
    return &kept;
  }
  return nullptr;
}

QVector<int> TvSongIndex::FastFind(const QString& text) const {
  if (text.isEmpty() || count_ == 0) return {};
  std::string needle;
  const decltype(Level::ids)* packedIds = nullptr;
  if (tvpacked::Pack(text, needle)) packedIds = &MatchLevel(needle).ids;
  // Songs kept as text are few: a plain test each, merged in order.
  std::vector<int>& others = textMatches_;
  others.clear();
  for (const int i : fallbackIds_)
    if (fallback_.at(i).haystack.contains(text, Qt::CaseSensitive)) others.push_back(i);
  const std::size_t na = packedIds ? packedIds->size() : 0;
  if (na + others.size() == 0) return {};
  QVector<int> fresh;
  QVector<int>* found = KeptResult(na + others.size());
  if (!found) {
    fresh.resize(qsizetype(na + others.size()));
    found = &fresh;
  }
  // Written while this list alone holds it; the caller gets a shared copy.
  int* out = found->data();
  if (others.empty()) {
    std::copy(packedIds->begin(), packedIds->end(), out);
    return *found;
  }
  std::size_t a = 0, b = 0;
  while (a < na || b < others.size()) {
    if (b == others.size() || (a < na && int((*packedIds)[a]) < others[b]))
      *out++ = int((*packedIds)[a++]);
    else
      *out++ = others[b++];
  }
  return *found;
}

}  // namespace player
