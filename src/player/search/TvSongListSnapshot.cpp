#include "player/search/TvSongListSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>
#include <unistd.h>

#include "platform/aside/AsideWork.h"
#include "platform/db/Connection.h"
#include "platform/fso/FileSystemKind.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/ParentFolder.h"
#include "platform/fso/PathCase.h"
#include "platform/fso/TemporaryFile.h"
#include "player/search/TvRawAllocator.h"
#include "player/search/TvSnapshotPlayCounts.h"
#include "player/search/TvSnapshotStream.h"
#include "player/search/TvSongIndex.h"

namespace player {

namespace {

constexpr char kMagic[8] = {'T', 'N', 'S', 'L', 'I', 'S', 'T', '1'};
constexpr std::uint32_t kFormat = 6;
constexpr char kPrefix[] = "songlist-";
// What a snapshot begins with: the library it is of, as it was.
struct Heading {
  QByteArray library;
  platform::db::LibraryFileState state;
};

void PutHeading(TvSnapshotWriter& out, const Heading& heading) {
  out.Put(kMagic, sizeof kMagic);
  out.Value(kFormat);
  out.Bytes(std::string_view(heading.library.constData(), std::size_t(heading.library.size())));
  out.Value(heading.state);
}

bool TakeHeading(TvSnapshotReader& in, Heading& heading) {
  char magic[sizeof kMagic];
  std::uint32_t format = 0;
  return in.Take(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof magic) == 0 && in.Value(format) &&
         format == kFormat && in.Bytes(heading.library) && in.Value(heading.state);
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
  std::uint32_t end = 0, unused = 0;  // unused: up to the stamp's alignment, written as zeros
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
    kept.folders.push_back({std::uint32_t(kept.paths.size()), 0, folder.stamp});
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

// Whether every folder is there with the stamp it had (each looked up under
// its parent kept open: most album folders share theirs), and every lookup
// without regard to case answers as it did.
bool FoldersAsKept(const KeptFolders& kept) {
  platform::ParentFolder parents;
  std::uint32_t begin = 0;
  for (const KeptFolder& folder : kept.folders) {
    const QByteArrayView path(kept.paths.data() + begin, qsizetype(folder.end - begin - 1));
    begin = folder.end;
    if (IsCaseLookup(path)) {
      if (!CaseLookupAnswersAsBefore(path)) return false;
      continue;
    }
    const std::optional<platform::FolderStamp> now = parents.StampOf(path);
    if (!now || *now != folder.stamp) return false;
  }
  return true;
}

// FoldersAsKept on a thread of its own, waited for at most as long as a
// listing is: a share or disk that stopped answering holds that thread, not
// the start, which then reads the library in full (and gives the folder up
// the way it gives up any listing). False without an answer in time.
bool FoldersAsKeptInTime(const KeptFolders& kept) {
  auto asKept = std::make_shared<bool>(false);
  const platform::AsideWork look([asKept, kept] { *asKept = FoldersAsKept(kept); });
  return look.Wait(platform::FolderFileIndex::kListingLimitMs) && *asKept;
}

}  // namespace

void TvSongListSnapshot::PutList(TvSnapshotWriter& out, const TvSongIndex& list) {
  out.Value(std::uint64_t(list.count_));
  out.Array(list.text_);
  out.Array(list.start_);
  out.Array(list.fields_);
  out.Array(list.paths_);
  out.Array(list.pathStart_);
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
      !in.Array(list.paths_) || !in.Array(list.pathStart_) || !in.Count(fallbacks))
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
      list.pathStart_.back() != list.paths_.size())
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
    if (added) at->second = platform::FileSystemKind::MovesTimesOnEveryChangeAt(folder.path.constData());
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

TvSongListSnapshot::TvSongListSnapshot(platform::db::Connection& db)
    : db_(db), library_(db.FilePath()), state_(platform::db::LibraryFileState::Of(db)) {}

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
  const bool loaded =
      TakeHeading(in, heading) && heading.library == QFile::encodeName(library_) &&
      (heading.state == *state_ ||
       TvSnapshotPlayCounts::MovedOnlyByCounts(library_, SnapshotFile(), heading.state, *state_)) &&
      TakeFolders(in, folders) && FoldersAsKeptInTime(folders) && TakeList(in, into) && in.TakeEnd();
  ::close(fd);
  if (!loaded) {
    into.Clear();
    return false;
  }
  TvSnapshotPlayCounts::Follow(library_, SnapshotFile(), heading.state, *state_);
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
    PutHeading(out, {QFile::encodeName(library_), *state_});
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
