#include "player/search/TvSongListRead.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unordered_set>

#include "core/Schema.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "player/search/TvPackedText.h"
#include "player/search/TvSqlRows.h"
#include "player/search/TvTitleRead.h"

namespace player {

namespace {

constexpr std::size_t kBatchRows = 2'048;
// Cores the files are looked for on, and the batches packed on.
constexpr unsigned kMaxLookThreads = 8;
constexpr unsigned kMaxPackThreads = 8;
// Room made for the albums up to this many at once.
constexpr std::int64_t kReservedAlbums = 1'000'000;
// Every page is read once: a small page cache keeps the start's peak down.
const char* const kSmallCache = "PRAGMA cache_size = -2048";

QString CellText(std::string_view cell) { return QString::fromUtf8(cell.data(), qsizetype(cell.size())); }

// The characters of a UTF-8 cell: the bytes it packs to, when it packs.
std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A song's file cell trimmed, as QString::trimmed trims it, for the look
// and the pack of many songs: a cell of ASCII alone (most are) is widened
// into a buffer kept from song to song, with no text of its own to
// allocate; any other is decoded.
class FileCell {
 public:
  QStringView Take(std::string_view cell) {
    const std::optional<std::string_view> ascii = TrimmedAscii(cell);
    if (!ascii) {
      text_ = CellText(cell).trimmed();
      return text_;
    }
    wide_.assign(ascii->begin(), ascii->end());
    return QStringView(wide_.data(), qsizetype(wide_.size()));
  }
  // The cell trimmed as Take trims it, when it holds ASCII alone: its
  // bytes are then its UTF-8 text, looked up as they are.
  static std::optional<std::string_view> TrimmedAscii(std::string_view cell) {
    for (const char c : cell)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    // In ASCII, what QChar::isSpace calls space: tab to carriage return, and the space.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0, end = cell.size();
    while (begin < end && space(cell[begin])) ++begin;
    while (end > begin && space(cell[end - 1])) --end;
    return cell.substr(begin, end - begin);
  }

 private:
  QString text_;
  std::u16string wide_;
};

}  // namespace

void TvSongListRead::KeepPageCacheSmall(platform::db::Connection& db) { db.Execute(QString::fromLatin1(kSmallCache)); }

TvSongListRead::Shape TvSongListRead::DefaultShape() {
  const unsigned cores = platform::UsableCores();
  return {kBatchRows, std::min(cores, kMaxLookThreads), std::min(cores, kMaxPackThreads)};
}

TvSongListRead::TvSongListRead(TvSongIndex& into, platform::db::Connection& db, Shape shape)
    : list_(into), db_(db), shape_(shape) {}

TvSongListRead::~TvSongListRead() {
  // Joined however the read ends.
  if (titleReader_.joinable()) titleReader_.join();
}

void TvSongListRead::Run() {
  list_.Clear();
  KeepPageCacheSmall(db_);
  ChooseTitleOrder();
  StartTitlesAside();
  ReadAlbums();
  ListFolders();
  TakeTitles();
  LookForFiles();
  PackBatches();
  FinishList();
}

void TvSongListRead::ChooseTitleOrder() {
  // The title index walked when every key is there; otherwise the missing
  // keys are made for the sort: the same order as the collation's.
  const bool indexes = core::schema::EnsureSearchIndexes(db_);
  titleKeys_ = !indexes                                   ? TvTitleRead::Keys::None
               : core::schema::NameSortKeysComplete(db_) ? TvTitleRead::Keys::All
                                                         : TvTitleRead::Keys::Some;
}

TvTitleRead TvSongListRead::TitleRead(sqlite3* db) const {
  TvTitleRead read(db, titleKeys_, shape_.batchRows, shape_.chunkRows,
                   {shape_.keyPartRows, shape_.sortPartRows, shape_.packCores});
  read.AfterEachChunk(shape_.afterEachChunk);
  return read;
}

void TvSongListRead::ReadTitles(sqlite3* db) {
  TvTitleRead read = TitleRead(db);
  read.Read(titled_, titleOrder_);
}

TvSongBatch* TvSongListRead::NextWholeBatch() {
  std::unique_lock<std::mutex> held(wholeLock_);
  wholeChanged_.wait(held, [&] { return !whole_.empty() || titlesEnded_; });
  // Once the read has ended, the batches left are looked for on several cores.
  if (titlesEnded_) return nullptr;
  TvSongBatch* batch = whole_.front();
  whole_.pop_front();
  return batch;
}

void TvSongListRead::EndTitlesAside() {
  {
    const std::lock_guard<std::mutex> guard(wholeLock_);
    titlesEnded_ = true;
  }
  wholeChanged_.notify_all();
}

void TvSongListRead::StartTitlesAside() {
  // Copied out on a connection of their own while the albums are read and
  // their folders listed; without one (no thread, no second opening of the
  // file), on this connection afterwards (TakeTitles).
  const QString file = db_.FilePath();
  if (file.isEmpty()) return;
  titlesAside_ = platform::TryStartThread(titleReader_, [this, file] {
    try {
      platform::db::Connection own;
      own.OpenFile(file);
      own.Execute(QString::fromLatin1(kSmallCache));
      TvTitleRead read = TitleRead(own.Handle());
      // Each whole batch handed over: its files are looked for meanwhile.
      read.AfterEachBatch([this](TvSongBatch& batch) {
        {
          const std::lock_guard<std::mutex> guard(wholeLock_);
          whole_.push_back(&batch);
        }
        wholeChanged_.notify_one();
      });
      read.Read(titled_, titleOrder_);
    } catch (...) {
      // The batches are dropped by the thread that looks at them (TakeTitles).
      titleFailed_ = std::current_exception();
    }
    EndTitlesAside();
  });
}

void TvSongListRead::ReadAlbums() {
  const auto reserved = std::size_t(std::clamp<qint64>(
      db_.Scalar(QStringLiteral("SELECT max(rowid) FROM album")).toLongLong(), 0, kReservedAlbums));
  albums_.reserve(reserved);
  firstAlbum_.Reserve(reserved);
  TvSqlRows rows(db_.Handle(), QStringLiteral("SELECT id, nameAlbum, pathFile FROM album ORDER BY rowid"));
  while (rows.Next()) AddAlbumRow(rows);
}

void TvSongListRead::AddAlbumRow(const TvSqlRows& rows) {
  if (rows.IsNull(0)) return;
  Album album{rows.Text(1), rows.Text(2).trimmed(), {}, -1};
  // Joined the common way (a folder without a closing separator), its
  // name and folder go into every song's text as they are.
  TvSongIndex::PackedAlbum& p = album.packed;
  const QString nameLower = album.name.toLower();
  p.packs = !album.folder.endsWith(QLatin1Char('/')) && !album.folder.endsWith(QLatin1Char('\\')) &&
            nameLower.size() == album.name.size() && tvpacked::Pack(nameLower, p.nameLower) &&
            tvpacked::Pack(album.folder, p.folder) && tvpacked::Pack(album.folder.toLower(), p.folderLower);
  AddAlbum(rows.Utf8(0), std::move(album));
}

void TvSongListRead::AddAlbum(std::string_view id, Album album) {
  const int number = int(albums_.size());
  albums_.push_back(std::move(album));
  int last = firstAlbum_.Add(id, number);
  if (last == TvAlbumIds::kNone) return;
  while (albums_[std::size_t(last)].next >= 0) last = albums_[std::size_t(last)].next;
  albums_[std::size_t(last)].next = number;
}

void TvSongListRead::ListFolders() {
  // Every album folder is listed once, several at a time, while the songs
  // are copied out.
  files_ = std::make_unique<platform::FolderFileIndex>();
  QStringList folders;
  for (const Album& album : albums_) folders << album.folder;
  files_->ReadAhead(folders);
  nextAlbum_.resize(albums_.size());
  folderBytes_.resize(albums_.size());
  nameBytes_.resize(albums_.size());
  listings_.assign(albums_.size(), nullptr);
  for (std::size_t a = 0; a < albums_.size(); ++a) {
    nextAlbum_[a] = albums_[a].next;
    folderBytes_[a] = std::uint32_t(albums_[a].packed.folder.size());
    nameBytes_[a] = std::uint32_t(albums_[a].packed.nameLower.size());
    if (!albums_[a].folder.isEmpty()) listings_[a] = files_->Find(albums_[a].folder);
  }
}

void TvSongListRead::TakeTitles() {
  if (titlesAside_) {
    // The files of each batch copied out are looked for while the next
    // ones are read (the rest, after, on several cores).
    std::vector<int> in;
    while (TvSongBatch* batch = NextWholeBatch()) LookForFilesOfBatch(*batch, in, found_);
    titleReader_.join();
  }
  if (!titlesAside_ || titleFailed_) {
    // Read again on this connection: what was looked for goes with it.
    found_ = {};
    ReadTitles(db_.Handle());
  }
}

void TvSongListRead::LookForFiles() {
  // On several cores, each song's file is looked for in the listings of the
  // albums of its album id; the listings go before the list is built.
  const std::size_t parts = std::min<std::size_t>(std::max(shape_.lookCores, 1u), titled_.size());
  std::vector<Found> partFound(parts);
  platform::RunParts(parts, [&](std::size_t part) {
    std::vector<int> in;  // the albums holding the song's file
    for (std::size_t b = part; b < titled_.size(); b += parts)
      if (titled_[b].album.empty()) LookForFilesOfBatch(titled_[b], in, partFound[part]);
  });
  for (const Found& found : partFound) found_.Add(found);
  StampListedFolders();
  listings_ = {};
  nextAlbum_ = {};
  folderBytes_ = {};
  nameBytes_ = {};
  files_.reset();
}

void TvSongListRead::StampListedFolders() {
  listedFolders_.reset();
  // Keys made for this read's sort are filled afterwards: the library
  // changes, and so will its title order.
  if (titleKeys_ != TvTitleRead::Keys::All || files_->LookedBeyondListings()) return;
  TvSongListSnapshot::ListedFolders folders;
  TvSongListSnapshot::CaseWalks walks(folders);
  std::unordered_set<const platform::FolderFileIndex::Folder*> stamped;
  for (std::size_t a = 0; a < albums_.size(); ++a) {
    const platform::FolderFileIndex::Folder* listing = listings_[a];
    if (!listing || !stamped.insert(listing).second) continue;
    const QString& folder = albums_[a].folder;
    // A folder named from wherever the program runs is another one elsewhere.
    if (!QDir::isAbsolutePath(folder)) return;
    // A folder missing in every spelling stays so while the lookups of its
    // walk answer as they did.
    if (platform::FolderFileIndex::NotListed(listing)) {
      if (!walks.Note(folder, QString())) return;
      continue;
    }
    const std::optional<platform::FolderStamp> stamp = platform::FolderFileIndex::StampOf(listing);
    if (!stamp) return;
    const QString listed = platform::FolderFileIndex::ListedPath(listing);
    if (listed != folder && !walks.Note(folder, listed)) return;
    folders.push_back({QFile::encodeName(listed), *stamp});
  }
  listedFolders_ = std::move(folders);
}

void TvSongListRead::Found::Add(const Found& other) {
  songs += other.songs;
  pathBytes += other.pathBytes;
  textBytes += other.textBytes;
}

void TvSongListRead::LookForFilesOfBatch(TvSongBatch& batch, std::vector<int>& in, Found& found) const {
  batch.album.assign(batch.size(), TvSongBatch::kNoAlbum);
  FileCell file;
  for (std::size_t r = 0; r < batch.size(); ++r) {
    const TvSongBatch::Cells cells = batch.CellsOf(r);
    const int first = firstAlbum_.Find(cells[TvSongBatch::kAlbumCell]);
    if (first < 0) continue;
    // A name in ASCII (most are) is looked up as its bytes, with no text made of it.
    const std::optional<std::string_view> ascii = FileCell::TrimmedAscii(cells[TvSongBatch::kFileCell]);
    const QStringView name = ascii ? QStringView() : file.Take(cells[TvSongBatch::kFileCell]);
    const std::size_t nameSize = ascii ? ascii->size() : std::size_t(name.size());
    if (nameSize == 0) continue;
    const auto exists = [&](const platform::FolderFileIndex::Folder* folder) {
      return ascii ? files_->FileExistsUtf8(folder, QByteArrayView(ascii->data(), qsizetype(ascii->size())))
                   : files_->FileExists(folder, name);
    };
    in.clear();
    for (int a = first; a >= 0; a = nextAlbum_[std::size_t(a)])
      if (listings_[std::size_t(a)] && exists(listings_[std::size_t(a)])) in.push_back(a);
    if (in.empty()) continue;
    // The list's room, counted as the songs are packed (TvSongIndex::AddPacked).
    const std::size_t cellBytes = TvSongIndex::PackedTextBytes(
        Characters(cells[TvSongBatch::kIdCell]), 0, 0, Characters(cells[TvSongBatch::kStartCell]),
        Characters(cells[TvSongBatch::kStopCell]), Characters(cells[TvSongBatch::kTitleCell]),
        Characters(cells[TvSongBatch::kArtistCell]));
    for (const int a : in) {
      const std::size_t path = folderBytes_[std::size_t(a)] + 1 + nameSize;
      found.pathBytes += path;
      found.textBytes += cellBytes + nameBytes_[std::size_t(a)] + path;
      ++found.songs;
    }
    batch.album[r] = in.size() == 1 ? in.front() : TvSongBatch::kSeveralAlbums;
    if (in.size() > 1) batch.several.emplace(std::uint32_t(r), in);
  }
}

void TvSongListRead::PackBatches() {
  // What the listings left behind goes back before the list is built.
  TvSongIndex::ReleaseFreedMemory();
  // The list's room is known from the look: sized once, never grown.
  list_.Reserve(found_.songs, found_.pathBytes, found_.textBytes);
  // A run of a batch's length of title order at a time: each core takes the
  // next run, packs it into a list of its own and appends that to the whole
  // list when the runs before it are in, while the others go on packing.
  // Each core's list keeps its room from run to run: its pages are written
  // once. Batches in title order are a run each and go back as soon as they
  // are packed; the others are kept to the end.
  const std::size_t batchRows = std::max<std::size_t>(shape_.batchRows, 1);
  const std::size_t rows = TitledRows();
  const std::size_t runs = (rows + batchRows - 1) / batchRows;
  std::vector<TvSongIndex> packed(std::min<std::size_t>(std::max(shape_.packCores, 1u), runs));
  // A run holds about as many songs as a batch, of the average length (a
  // quarter more room for runs of longer ones).
  const auto runBytes = [&](std::size_t bytes) {
    return found_.songs == 0 ? 0 : bytes / std::size_t(found_.songs) * batchRows * 5 / 4 + 1;
  };
  for (TvSongIndex& part : packed)
    part.Reserve(int(batchRows), runBytes(found_.pathBytes), runBytes(found_.textBytes));
  std::mutex lock;
  std::condition_variable turn;
  std::size_t next = 0, appended = 0;
  bool failed = false;
  platform::RunParts(packed.size(), [&](std::size_t p) {
    try {
      for (;;) {
        std::size_t run;
        {
          const std::lock_guard<std::mutex> guard(lock);
          if (failed || next == runs) return;
          run = next++;
        }
        packed[p].ClearKeepingRoom();
        PackRows(run * batchRows, std::min(rows, (run + 1) * batchRows), packed[p]);
        if (titleOrder_.empty()) titled_[run] = TvSongBatch();
        std::unique_lock<std::mutex> held(lock);
        // Runs are taken in order, each by a running core: the one before
        // this one is appended or being packed.
        turn.wait(held, [&] { return failed || appended == run; });
        if (failed) return;
        list_.Append(packed[p]);
        ++appended;
        held.unlock();
        turn.notify_all();
      }
    } catch (...) {
      {
        const std::lock_guard<std::mutex> guard(lock);
        failed = true;
      }
      turn.notify_all();
      throw;
    }
  });
  titled_.clear();
  titleOrder_ = {};
}

std::size_t TvSongListRead::TitledRows() const {
  if (!titleOrder_.empty() || titled_.empty()) return titleOrder_.size();
  // Every batch but the last is whole.
  return (titled_.size() - 1) * std::max<std::size_t>(shape_.batchRows, 1) + titled_.back().size();
}

void TvSongListRead::PackRows(std::size_t from, std::size_t to, TvSongIndex& list) const {
  const std::size_t batchRows = std::max<std::size_t>(shape_.batchRows, 1);
  std::vector<int> one(1);
  FileCell file;
  std::string packedName;  // a file name not in ASCII, packed; its room kept
  for (std::size_t place = from; place < to; ++place) {
    const std::size_t at = titleOrder_.empty() ? place : titleOrder_[place];
    const TvSongBatch& batch = titled_[at / batchRows];
    const std::size_t r = at % batchRows;
    const std::int32_t album = batch.album[r];
    if (album == TvSongBatch::kNoAlbum) continue;
    const TvSongBatch::Cells cells = batch.CellsOf(r);
    if (album != TvSongBatch::kSeveralAlbums) one[0] = album;
    const std::vector<int>& in = album == TvSongBatch::kSeveralAlbums ? batch.several.at(std::uint32_t(r)) : one;
    // A name in ASCII (most are) packs to its own bytes.
    const std::optional<std::string_view> ascii = FileCell::TrimmedAscii(cells[TvSongBatch::kFileCell]);
    bool namePacks = true;
    if (!ascii) {
      packedName.clear();
      namePacks = tvpacked::Pack(file.Take(cells[TvSongBatch::kFileCell]), packedName);
    }
    const std::string_view name = ascii ? *ascii : std::string_view(packedName);
    TvSong s;
    bool read = false;
    for (const int a : in) {
      const Album& listed = albums_[std::size_t(a)];
      if (namePacks && list.AddPacked(cells[TvSongBatch::kIdCell], cells[TvSongBatch::kTitleCell],
                                      cells[TvSongBatch::kArtistCell], cells[TvSongBatch::kStartCell],
                                      cells[TvSongBatch::kStopCell], listed.packed, name))
        continue;
      // A song whose texts do not pack is kept as text.
      if (!read) {
        s.id = CellText(cells[TvSongBatch::kIdCell]);
        s.title = CellText(cells[TvSongBatch::kTitleCell]);
        s.artist = CellText(cells[TvSongBatch::kArtistCell]);
        s.timeStart = CellText(cells[TvSongBatch::kStartCell]);
        s.timeStop = CellText(cells[TvSongBatch::kStopCell]);
        read = true;
      }
      s.album = listed.name;
      s.path = platform::FileSystem::BuildPath(listed.folder, file.Take(cells[TvSongBatch::kFileCell]).toString());
      list.Add(s);
    }
  }
}

void TvSongListRead::FinishList() {
  albums_ = {};
  firstAlbum_ = {};
  // The keys are filled aside for the next start and the list search.
  if (titleKeys_ != TvTitleRead::Keys::All) core::schema::FillNameSortKeys(db_);
  // The helpers are ready before the first keystroke, and so is the room
  // of the first levels of a search, its pages written once here, a level
  // per core.
  list_.PrepareSearch();
}

}  // namespace player
