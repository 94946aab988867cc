#include "player/search/TvSongListSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <sqlite3.h>
#include <unistd.h>

#include "core/Schema.h"
#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/ParentFolder.h"
#include "platform/fso/PathCase.h"
#include "platform/fso/TemporaryFile.h"
#include "player/search/TvRawAllocator.h"
#include "player/search/TvSnapshotPlayCounts.h"
#include "player/search/TvSnapshotStream.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListPatch.h"

namespace player {

namespace {

constexpr char kMagic[8] = {'T', 'N', 'S', 'L', 'I', 'S', 'T', '1'};
constexpr std::uint32_t kFormat = 4;
constexpr char kPrefix[] = "songlist-";
// What a snapshot begins with: the library it is of, as it was.
// and where its change log stood (none: no log to bring the list up to
// date from).
struct Heading {
  QByteArray library;
  platform::db::LibraryFileState state;
  std::optional<core::schema::SongChangeLog::Mark> mark;
};

void PutHeading(TvSnapshotWriter& out, const Heading& heading) {
  out.Put(kMagic, sizeof kMagic);
  out.Value(kFormat);
  out.Bytes(std::string_view(heading.library.constData(), std::size_t(heading.library.size())));
  out.Value(heading.state);
  const std::uint8_t marked = heading.mark.has_value();
  out.Value(marked);
  out.Value(heading.mark.value_or(core::schema::SongChangeLog::Mark{}));
}

bool TakeHeading(TvSnapshotReader& in, Heading& heading) {
  char magic[sizeof kMagic];
  std::uint32_t format = 0;
  std::uint8_t marked = 0;
  core::schema::SongChangeLog::Mark mark;
  if (!in.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !in.Value(format) ||
      format != kFormat || !in.Bytes(heading.library) || !in.Value(heading.state) || !in.Value(marked) ||
      !in.Value(mark) || marked > 1)
    return false;
  if (marked) heading.mark = mark;
  return true;
}

// A lookup without regard to case kept among the folders (CaseWalks): the
// folder looked in, the name looked up and the folder it answered (empty:
// none), NULs between, which no path holds. Its stamp is left empty.
QByteArray CaseLookup(const QByteArray& in, const QByteArray& name, const QByteArray& answer) {
  return in + '\0' + name + '\0' + answer;
}

bool IsCaseLookup(QByteArrayView path) { return path.contains('\0'); }

// Whether the lookup answers now as it did: the name still not there as
// spelt, and found in the same other letters (or still in none).
bool CaseLookupAnswersAsBefore(QByteArrayView lookup) {
  const qsizetype first = lookup.indexOf('\0');
  const qsizetype second = lookup.sliced(first + 1).indexOf('\0') + first + 1;
  if (second <= first) return false;
  const QByteArray in = lookup.first(first).toByteArray();
  const QByteArray name = lookup.sliced(first + 1, second - first - 1).toByteArray();
  const QByteArrayView answer = lookup.sliced(second + 1);
  const QByteArray spelt = in == "/" ? in + name : in + '/' + name;
  struct stat info;
  if (::stat(spelt.constData(), &info) == 0) return false;
  const QByteArray now = QFile::encodeName(platform::pathcase::ResolveExisting(QFile::decodeName(spelt)));
  return answer.isEmpty() ? now == spelt : now == answer;
}

// The folders as the snapshot keeps them: every path, each ended by a NUL,
// back to back; per folder where its path ends and its stamp.
struct KeptFolder {
  std::uint32_t end = 0;
  platform::FolderStamp stamp;
};
struct KeptFolders {
  std::string paths;
  std::vector<KeptFolder, TvRawAllocator<KeptFolder>> folders;
};

void PutFolders(TvSnapshotWriter& out, const TvSongListSnapshot::ListedFolders& listed) {
  KeptFolders kept;
  kept.folders.reserve(listed.size());
  for (const TvSongListSnapshot::ListedFolder& folder : listed) {
    kept.paths.append(folder.path.constData(), std::size_t(folder.path.size()));
    kept.paths.push_back('\0');
    kept.folders.push_back({std::uint32_t(kept.paths.size()), folder.stamp});
  }
  out.Bytes(kept.paths);
  out.Array(kept.folders);
}

bool TakeFolders(TvSnapshotReader& in, KeptFolders& kept) {
  if (!in.Bytes(kept.paths) || !in.Array(kept.folders)) return false;
  // Each path within the others' bytes and ended by its NUL.
  std::uint32_t begin = 0;
  for (const KeptFolder& folder : kept.folders) {
    if (folder.end <= begin + 1 || folder.end > kept.paths.size() || kept.paths[folder.end - 1] != '\0') return false;
    begin = folder.end;
  }
  return true;
}

bool SameFile(const platform::db::LibraryFileState& a, const platform::db::LibraryFileState& b) {
  return a.device == b.device && a.inode == b.inode;
}

QByteArray PathOf(const KeptFolders& kept, std::size_t k) {
  const std::uint32_t begin = k == 0 ? 0 : kept.folders[k - 1].end;
  return QByteArray(kept.paths.data() + begin, qsizetype(kept.folders[k].end - begin - 1));
}

// The folders that are not there with the stamp they had, by their places
// (each looked up under its parent kept open: most album folders share theirs).
std::vector<std::size_t> FoldersChanged(const KeptFolders& kept) {
  platform::ParentFolder parents;
  std::vector<std::size_t> changed;
  std::uint32_t begin = 0;
  for (std::size_t k = 0; k < kept.folders.size(); ++k) {
    const KeptFolder& folder = kept.folders[k];
    const QByteArrayView path(kept.paths.data() + begin, qsizetype(folder.end - begin - 1));
    begin = folder.end;
    if (IsCaseLookup(path)) {
      if (!CaseLookupAnswersAsBefore(path)) changed.push_back(k);
      continue;
    }
    const std::optional<platform::FolderStamp> now = parents.StampOf(path);
    if (!now || *now != folder.stamp) changed.push_back(k);
  }
  return changed;
}

// FoldersChanged on a thread of its own, waited for at most as long as a
// listing is: a share or disk that stopped answering holds that thread, not
// the read, which then lists the library in full (and gives the folder up
// the way it gives up any listing). None (no answer in time, no thread):
// read in full.
std::optional<std::vector<std::size_t>> FoldersChangedInTime(const KeptFolders& kept) {
  struct Look {
    KeptFolders kept;
    std::mutex lock;
    std::condition_variable done;
    std::optional<std::vector<std::size_t>> changed;
  };
  auto look = std::make_shared<Look>();
  look->kept = kept;
  std::thread thread;
  if (!platform::TryStartThread(thread, [look] {
        std::vector<std::size_t> changed = FoldersChanged(look->kept);
        {
          const std::lock_guard<std::mutex> guard(look->lock);
          look->changed = std::move(changed);
        }
        look->done.notify_all();
      }))
    return std::nullopt;
  thread.detach();
  std::unique_lock<std::mutex> held(look->lock);
  look->done.wait_for(held, std::chrono::milliseconds(platform::FolderFileIndex::kListingLimitMs),
                      [&] { return look->changed.has_value(); });
  return look->changed;
}

// The kept folders but those at `changed` (ascending), with those listed
// again (each path once).
TvSongListSnapshot::ListedFolders FoldersAfterPatch(const KeptFolders& kept, const std::vector<std::size_t>& changed,
                                                    const TvSongListSnapshot::ListedFolders& listedAgain) {
  TvSongListSnapshot::ListedFolders folders = listedAgain;
  std::unordered_set<QByteArray> listed;
  for (const TvSongListSnapshot::ListedFolder& folder : listedAgain) listed.insert(folder.path);
  auto next = changed.begin();
  for (std::size_t k = 0; k < kept.folders.size(); ++k) {
    if (next != changed.end() && *next == k) {
      ++next;
      continue;
    }
    QByteArray path = PathOf(kept, k);
    if (listed.count(path) == 0) folders.push_back({std::move(path), kept.folders[k].stamp});
  }
  return folders;
}

}  // namespace

void TvSongListSnapshot::PutList(TvSnapshotWriter& out, const TvSongIndex& list) {
  out.Value(std::uint64_t(list.count_));
  out.Array(list.text_);
  out.Array(list.start_);
  out.Array(list.fields_);
  out.Array(list.paths_);
  out.Array(list.pathStart_);
  out.Array(list.rowid_);
  out.Value(std::uint64_t(list.fallbackIds_.size()));
  for (const int i : list.fallbackIds_) {
    const TvSong& song = list.fallback_.at(i);
    out.Value(std::uint64_t(i));
    for (const QString* text : {&song.id, &song.title, &song.artist, &song.album, &song.path, &song.timeStart,
                                &song.timeStop, &song.haystack})
      out.Text(*text);
  }
  // A byte's bits reach no further than the list's last song.
  const std::size_t words = std::size_t(list.count_) / 64 + 1;
  for (const auto& bits : list.holds_) {
    const std::size_t kept = std::min(bits.size(), words);
    out.Value(std::uint64_t(kept));
    out.Put(bits.data(), kept * sizeof(std::uint64_t));
  }
}

bool TvSongListSnapshot::TakeList(TvSnapshotReader& in, TvSongIndex& list) {
  std::uint64_t count = 0, fallbacks = 0;
  if (!in.Count(count) || !in.Array(list.text_) || !in.Array(list.start_) || !in.Array(list.fields_) ||
      !in.Array(list.paths_) || !in.Array(list.pathStart_) || !in.Array(list.rowid_) || !in.Count(fallbacks))
    return false;
  list.count_ = int(count);
  for (std::uint64_t f = 0; f < fallbacks; ++f) {
    std::uint64_t i = 0;
    TvSong song;
    if (!in.Value(i) || i >= count || (!list.fallbackIds_.empty() && int(i) <= list.fallbackIds_.back())) return false;
    for (QString* text : {&song.id, &song.title, &song.artist, &song.album, &song.path, &song.timeStart,
                          &song.timeStop, &song.haystack})
      if (!in.Text(*text)) return false;
    list.fallback_.emplace(int(i), std::move(song));
    list.fallbackIds_.push_back(int(i));
  }
  for (auto& bits : list.holds_)
    if (!in.Array(bits)) return false;
  list.reservedWords_ = count / 64 + 1;
  return ListHolds(list);
}

bool TvSongListSnapshot::ListHolds(const TvSongIndex& list) {
  const auto count = std::size_t(list.count_);
  if (list.start_.size() != count + 1 || list.pathStart_.size() != count + 1 || list.fields_.size() != count ||
      list.start_.front() != 0 || list.pathStart_.front() != 0 || list.start_.back() != list.text_.size() ||
      list.pathStart_.back() != list.paths_.size() || (!list.rowid_.empty() && !list.RowidsKnown()))
    return false;
  // The songs kept as text are in fallbackIds_, in ascending order.
  auto fallback = list.fallbackIds_.begin();
  for (std::size_t i = 0; i < count; ++i) {
    if (list.start_[i] > list.start_[i + 1] || list.pathStart_[i] > list.pathStart_[i + 1]) return false;
    if (fallback != list.fallbackIds_.end() && std::size_t(*fallback) == i) {
      ++fallback;
      continue;
    }
    // Every field within the song's text, the artist taking the rest.
    const TvSongIndex::Fields& f = list.fields_[i];
    const std::size_t fields = TvSongIndex::PackedTextBytes(f.id, f.album, f.path, f.start, f.stop, f.title, 0);
    if (fields > list.length(int(i)) || f.path != list.pathStart_[i + 1] - list.pathStart_[i]) return false;
  }
  // No bit of a song the list does not hold.
  const std::size_t words = count / 64 + 1;
  for (const auto& bits : list.holds_) {
    if (bits.size() > words) return false;
    if (bits.size() == words && (bits.back() >> (count % 64)) != 0) return false;
  }
  return true;
}

bool TvSongListSnapshot::OnFileSystemsThatKeepTimes(const ListedFolders& folders) {
  // Asked once a device.
  std::unordered_map<std::uint64_t, bool> devices;
  for (const ListedFolder& folder : folders) {
    // A lookup is made again, whatever the times.
    if (IsCaseLookup(folder.path)) continue;
    const auto [at, added] = devices.try_emplace(folder.stamp.device, false);
    if (added) at->second = platform::FolderStamp::KeptOnEveryChange(folder.path.constData());
    if (!at->second) return false;
  }
  return true;
}

bool TvSongListSnapshot::CaseWalks::Note(const QString& folder, const QString& found) {
  if (!QDir::isAbsolutePath(folder)) return false;
  QString current = QStringLiteral("/");
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".") || part == QLatin1String("..")) return false;
    const QString spelt = current == QLatin1String("/") ? current + part : current + QLatin1Char('/') + part;
    const QString answer = Answer(current, part, spelt);
    if (answer.isEmpty()) return found.isEmpty();  // in no letters
    current = answer;
  }
  return !found.isEmpty() && QDir::cleanPath(current) == QDir::cleanPath(found);
}

QString TvSongListSnapshot::CaseWalks::Answer(const QString& in, const QString& name, const QString& spelt) {
  const auto known = answers_.find(spelt);
  if (known != answers_.end()) return known->second;
  QString answer = spelt;
  struct stat info;
  if (::stat(QFile::encodeName(spelt).constData(), &info) != 0) {
    const QString other = platform::pathcase::ResolveExisting(spelt);
    answer = other == spelt ? QString() : other;
    into_.push_back({CaseLookup(QFile::encodeName(in), QFile::encodeName(name), QFile::encodeName(answer)), {}});
  }
  answers_.emplace(spelt, answer);
  return answer;
}

TvSongListSnapshot::TvSongListSnapshot(platform::db::Connection& db) : db_(db), library_(db.FilePath()) {
  TakeStateAndMark();
  // A library without the change log (made before it, or by another tool)
  // is given it first, so that the list this start keeps can be brought up
  // to date later; a read-only or busy one is read as it is.
  if (!state_ || mark_) return;
  try {
    if (core::schema::SongChangeLog::Ensure(db_)) TakeStateAndMark();
  } catch (const platform::BasicError&) {
    // Kept without a log.
  }
}

void TvSongListSnapshot::TakeStateAndMark() {
  // The state and the log's mark of one moment: read in one transaction.
  state_.reset();
  mark_.reset();
  sqlite3* handle = db_.Handle();
  if (!handle || library_.isEmpty() || !sqlite3_get_autocommit(handle) ||
      sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    return;
  state_ = platform::db::LibraryFileState::WithinTransaction(db_);
  try {
    if (state_) mark_ = core::schema::SongChangeLog::MarkOf(db_);
  } catch (const platform::BasicError&) {
    // No log to read: the list is kept without one.
  }
  sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
}

QString TvSongListSnapshot::CacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tunora");
}

QString TvSongListSnapshot::SnapshotFile() const {
  const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(library_), QCryptographicHash::Sha1).toHex();
  return CacheFolder() + QLatin1Char('/') + QLatin1String(kPrefix) + QString::fromLatin1(hash.left(20)) +
         QLatin1String(kSuffix);
}

void TvSongListSnapshot::RemoveLeftovers() {
  const QString folder = CacheFolder();
  if (!QFileInfo(folder).isDir()) return;
  try {
    platform::TemporaryFile::RemoveLeftovers(
        folder, [](const QString& name) { return name.startsWith(QLatin1String(kTemporaryPrefix)); });
  } catch (...) {
    // Another try at the next start.
  }
}

bool TvSongListSnapshot::Load(TvSongIndex& into) {
  into.Clear();
  // A snapshot cut short by a killed start goes first.
  RemoveLeftovers();
  if (!state_) return false;
  const int fd = ::open(QFile::encodeName(SnapshotFile()).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  TvSnapshotReader in(fd);
  Heading heading;
  KeptFolders folders;
  std::optional<std::vector<std::size_t>> changed;
  bool loaded = TakeHeading(in, heading) && heading.library == QFile::encodeName(library_) &&
                TakeFolders(in, folders) && (changed = FoldersChangedInTime(folders)).has_value();
  const bool same = loaded && changed->empty() &&
                    (heading.state == *state_ ||
                     TvSnapshotPlayCounts::MovedOnlyByCounts(library_, SnapshotFile(), heading.state, *state_));
  std::optional<ListedFolders> listedAgain;
  if (same) {
    loaded = TakeList(in, into) && in.TakeEnd();
  } else if (loaded && heading.mark && SameFile(heading.state, *state_)) {
    // Brought up to date from the library's change log, when it can be (a
    // file put in the library's place has a log of its own).
    TvSongIndex kept;
    std::vector<QByteArray> changedPaths;
    for (const std::size_t k : *changed) changedPaths.push_back(PathOf(folders, k));
    // Brought up to date in place, within the room it is given.
    in.LeaveRoomToGrow();
    loaded = TakeList(in, kept) && in.TakeEnd();
    loaded = loaded && Patch(*heading.mark, kept, changedPaths, into, listedAgain);
  } else {
    loaded = false;
  }
  ::close(fd);
  if (!loaded) {
    into.Clear();
    return false;
  }
  if (same) {
    TvSnapshotPlayCounts::Follow(library_, SnapshotFile(), heading.state, *state_);
    return true;
  }
  if (listedAgain) Save(FoldersAfterPatch(folders, *changed, *listedAgain), into);
  // The keys made for the places of rows added or retitled elsewhere are
  // filled aside, as a full read fills them.
  if (keysToFill_) {
    try {
      core::schema::FillNameSortKeys(db_);
    } catch (const platform::BasicError&) {
      // The next start makes them again.
    }
  }
  return true;
}

bool TvSongListSnapshot::Patch(const core::schema::SongChangeLog::Mark& since, TvSongIndex& kept,
                               const std::vector<QByteArray>& changedFolders, TvSongIndex& into,
                               std::optional<ListedFolders>& listedAgain) {
  TvSongListPatch patch(db_, since);
  try {
    if (!patch.Run(kept, changedFolders, into)) return false;
  } catch (const platform::BasicError&) {
    // Read in full instead, which reports what fails.
    return false;
  }
  // The list now stands for the library as the patch read it: kept so.
  state_ = patch.State();
  mark_ = patch.MarkNow();
  listedAgain = patch.ListedAgain();
  keysToFill_ = patch.MadeKeys();
  broughtUpToDate_ = true;
  return true;
}

void TvSongListSnapshot::Save(const std::optional<ListedFolders>& folders, const TvSongIndex& list) {
  if (!folders || !state_ || !OnFileSystemsThatKeepTimes(*folders)) return;
  // Nothing committed since the read began.
  if (platform::db::LibraryFileState::Of(db_) != state_) return;
  try {
    const QString folder = CacheFolder();
    if (!QDir().mkpath(folder)) return;
    platform::TemporaryFile file(folder, QLatin1String(kTemporaryPrefix), QStringLiteral(".tmp"));
    const int fd = ::open(QFile::encodeName(file.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return;
    TvSnapshotWriter out(fd);
    PutHeading(out, {QFile::encodeName(library_), *state_, mark_});
    PutFolders(out, *folders);
    PutList(out, list);
    out.End();
    const bool written = out.Finish();
    if (::close(fd) != 0 || !written) return;
    // Named without waiting for the disk: a snapshot a crash left cut short
    // or garbled fails its sum at the next start, which then reads in full.
    file.PublishFlushed(SnapshotFile(), true);
    TvSnapshotPlayCounts::Follow(library_, SnapshotFile(), *state_, *state_);
  } catch (...) {
    // A cache that cannot be written only costs the next start a full read.
    return;
  }
  // The newest few are kept.
  QFileInfoList kept = QDir(CacheFolder())
                           .entryInfoList({QLatin1String(kPrefix) + QLatin1Char('*') + QLatin1String(kSuffix)},
                                          QDir::Files | QDir::Hidden, QDir::Time);
  for (qsizetype k = kKeptSnapshots; k < kept.size(); ++k) {
    QFile::remove(kept[k].filePath());
    QFile::remove(TvSnapshotPlayCounts::FileBeside(kept[k].filePath()));
  }
}

}  // namespace player
