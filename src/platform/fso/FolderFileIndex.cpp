#include "platform/fso/FolderFileIndex.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/basic/Threads.h"
#include "platform/fso/FolderNames.h"
#include "platform/fso/Fso.h"

namespace platform {

class FolderFileIndex::Folder : public FolderFileIndex::Listing {};

const FolderFileIndex::Folder* FolderFileIndex::Find(const QString& folder) {
  return static_cast<const Folder*>(&ListingOf(folder));
}

bool FolderFileIndex::FileExists(const QString& folder, const QString& name) {
  return FileExists(Find(folder), name);
}

const FolderFileIndex::Listing& FolderFileIndex::ListingOf(const QString& folder) {
  const auto found = folders_.find(folder);
  if (found != folders_.end()) return *found->second;
  if (reading_ && reading_->folder_ == folder) {
    std::shared_ptr<Listing> shared = reading_->TakeListing();
    reading_ = nullptr;
    if (shared && shared->read) {
      folders_.emplace(folder, shared.get());
      sharedListings_.push_back(shared);
      return *shared;
    }
  }
  std::unique_ptr<Listing> owned = Read(folder);
  Listing& listing = *owned;
  folders_.emplace(folder, owned.get());
  listings_.push_back(std::move(owned));
  return listing;
}

namespace {

// What the helper threads bring back: raw names in a few large buffers, so
// that nothing small is left behind in their allocators.
struct RawFolder {
  bool read = false;
  bool resolved = false;  // listed under another spelling
  std::size_t first = 0, end = 0;  // its names in the batch
};
struct RawBatch {
  std::string names;  // each name followed by a NUL
  std::vector<unsigned char> types;
  std::vector<RawFolder> folders;
};

bool ReadRaw(const QByteArray& path, RawBatch& batch, RawFolder& folder) {
  DIR* dir = ::opendir(path.constData());
  if (!dir) return false;
  folder.read = true;
  folder.first = batch.types.size();
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    batch.names.append(e->d_name);
    batch.names.push_back('\0');
    batch.types.push_back(e->d_type);
  }
  ::closedir(dir);
  folder.end = batch.types.size();
  return true;
}

// A batch's names decoded at once into one text, which the listings share:
// each name is a view of its part, with nothing of its own to allocate.
// Name n begins at starts[n]; starts[count] is the text's end.
struct DecodedNames {
  QString text;
  std::vector<qsizetype> starts;
};

DecodedNames Decode(const RawBatch& batch) {
  DecodedNames names;
  names.text = QFile::decodeName(QByteArray::fromRawData(batch.names.data(), qsizetype(batch.names.size())));
  names.starts.reserve(batch.types.size() + 1);
  for (qsizetype at = 0; at < names.text.size(); at = names.text.indexOf(QChar(0), at) + 1)
    names.starts.push_back(at);
  names.starts.push_back(names.text.size());
  return names;
}

}  // namespace

void FolderFileIndex::TakeNames(Listing& listing, const QString& text, const std::vector<qsizetype>& starts,
                                const std::vector<unsigned char>& types, std::size_t first, std::size_t end) {
  listing.names = text;
  listing.entries.reserve(end - first);
  for (std::size_t n = first; n < end; ++n)
    listing.entries.push_back({QString::fromRawData(text.constData() + starts[n], starts[n + 1] - starts[n] - 1),
                               types[n]});
}

void FolderFileIndex::ReadAhead(const QStringList& folders) {
  QStringList wanted;
  for (const QString& folder : folders)
    if (!folder.isEmpty() && folders_.count(folder) == 0) wanted << folder;
  wanted.removeDuplicates();
  std::vector<QByteArray> encoded;
  encoded.reserve(std::size_t(wanted.size()));
  for (const QString& folder : wanted) encoded.push_back(QFile::encodeName(folder));
  const int threads = wanted.size() < 64 ? 1 : int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
  std::vector<RawBatch> batches(static_cast<std::size_t>(threads));
  const auto work = [&](int t) {
    RawBatch& batch = batches[std::size_t(t)];
    for (std::size_t k = std::size_t(t); k < encoded.size(); k += std::size_t(threads)) {
      batch.folders.emplace_back();
      ReadRaw(encoded[k], batch, batch.folders.back());
    }
  };
  RunParts(std::size_t(threads), [&](std::size_t t) { work(int(t)); });
  for (int t = 0; t < threads; ++t) {
    const RawBatch& batch = batches[std::size_t(t)];
    const DecodedNames names = Decode(batch);
    for (std::size_t f = 0; f < batch.folders.size(); ++f) {
      const QString& folder = wanted[qsizetype(f * std::size_t(threads) + std::size_t(t))];
      const RawFolder& raw = batch.folders[f];
      if (!raw.read) {
        ListingOf(folder);  // another spelling, or none: read the ordinary way
        continue;
      }
      auto listing = std::make_unique<Folder>();
      listing->folder = folder;
      listing->path = folder;
      listing->read = true;
      TakeNames(*listing, names.text, names.starts, batch.types, raw.first, raw.end);
      Index(*listing);
      folders_.emplace(folder, listing.get());
      listings_.push_back(std::move(listing));
    }
  }
}

void FolderFileIndex::Index(Listing& listing) {
  // A few names are compared one by one; many are hashed.
  if (listing.entries.size() <= kLinearNames) return;
  const std::size_t size = std::bit_ceil(listing.entries.size() * 2);
  listing.table.assign(size, 0);
  for (std::size_t n = 0; n < listing.entries.size(); ++n) {
    Entry& entry = listing.entries[n];
    entry.hash = NameHash{}(entry.name);
    std::size_t slot = entry.hash & (size - 1);
    while (listing.table[slot] != 0) slot = (slot + 1) & (size - 1);
    listing.table[slot] = quint32(n + 1);
  }
}

const FolderFileIndex::Entry* FolderFileIndex::Named(const Listing& listing, QStringView name) {
  if (listing.table.empty()) {
    for (const Entry& e : listing.entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::size_t mask = listing.table.size() - 1;
  const std::size_t hash = NameHash{}(name);
  for (std::size_t slot = hash & mask; listing.table[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& e = listing.entries[listing.table[slot] - 1];
    if (e.hash == hash && e.name == name) return &e;
  }
  return nullptr;
}

std::unique_ptr<FolderFileIndex::Listing> FolderFileIndex::Read(const QString& folder) {
  auto owned = std::make_unique<Folder>();
  Listing& listing = *owned;
  listing.folder = folder;
  // The folder as spelt, else the spelling that exists without regard to case.
  for (int attempt = 0; attempt < 2 && !folder.isEmpty(); ++attempt) {
    const QString path = attempt == 0 ? folder : fso().Resolve(folder);
    RawBatch batch;
    RawFolder raw;
    if (!ReadRaw(QFile::encodeName(path), batch, raw)) continue;
    listing.read = true;
    listing.path = path;
    const DecodedNames names = Decode(batch);
    TakeNames(listing, names.text, names.starts, batch.types, raw.first, raw.end);
    break;
  }
  Index(listing);
  return owned;
}

bool FolderFileIndex::IsFile(const Listing& listing, const Entry& entry) const {
  if (entry.type == DT_REG) return true;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
  struct stat info;
  const QString path = FileSystem::BuildPath(listing.path, entry.name);
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderFileIndex::FileExists(const Folder* listingOf, QStringView name) {
  const Listing& listing = *listingOf;
  const QString& folder = listing.folder;
  // Names that are paths themselves, and folders that cannot be read, take
  // the ordinary road.
  if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      folder.endsWith(QLatin1Char('\\')) || name == u"." || name == u"..")
    return fso().FileExists(FileSystem::BuildPath(folder, name.toString()));
  if (!listing.read) return fso().FileExists(FileSystem::BuildPath(folder, name.toString()));
  const Entry* found = Found(listing, name);
  return found && IsFile(listing, *found);
}

const FolderFileIndex::Entry* FolderFileIndex::Found(const Listing& listing, QStringView name) {
  if (const Entry* exact = Named(listing, name)) return exact;
  // Another spelling: the first in name order that differs only in case.
  const Entry* other = nullptr;
  for (const Entry& e : listing.entries)
    if (e.name.size() == name.size() && QStringView(e.name).compare(name, Qt::CaseInsensitive) == 0 &&
        (!other || e.name < other->name))
      other = &e;
  return other;
}

QStringView FolderFileIndex::FoundName(const Folder* folder, QStringView name) {
  if (!folder->read || name.isEmpty()) return {};
  const Entry* found = Found(*folder, name);
  return found ? QStringView(found->name) : QStringView();
}

FolderFileIndex::FolderFileIndex() = default;
FolderFileIndex::~FolderFileIndex() = default;

const FolderNames& FolderFileIndex::NamesOf(QStringView folder) {
  // Siblings usually come one after another: the last folder is tried first.
  if (lastNames_ && folder == QStringView(lastNamesFolder_)) return *lastNames_;
  lastNamesFolder_ = folder.toString();
  FolderNames*& names = names_[lastNamesFolder_];
  if (!names) {
    ownedNames_.push_back(std::make_unique<FolderNames>(lastNamesFolder_));
    names = ownedNames_.back().get();
  }
  lastNames_ = names;
  return *lastNames_;
}

bool FolderFileIndex::FolderThereAsSpelt(const QString& path) {
  QStringView trimmed(path);
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  if (slash < 0) return false;
  const QStringView name = trimmed.mid(slash + 1);
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  const int type = NamesOf(slash == 0 ? QStringView(u"/") : trimmed.left(slash)).TypeOf(name);
  if (type == DT_DIR) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat info;
  return ::stat(QFile::encodeName(trimmed.toString()).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

qint64 FolderFileIndex::VisibleFilesSize(const Folder* listingOf) const {
  const Listing& listing = *listingOf;
  if (!listing.read) return -1;
  // Each size asked of the open folder (no path is looked up from the root
  // again), a large folder's by several threads at once.
  const int dir = ::open(QFile::encodeName(listing.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const auto sum = [&](std::size_t first, std::size_t end) {
    qint64 total = 0;
    for (std::size_t n = first; n < end; ++n) {
      const Entry& e = listing.entries[n];
      if (e.name.startsWith(QLatin1Char('.'))) continue;
      if (e.type != DT_REG && e.type != DT_LNK && e.type != DT_UNKNOWN) continue;
      struct stat info;
      if (::fstatat(dir, QFile::encodeName(e.name).constData(), &info, 0) == 0 && S_ISREG(info.st_mode))
        total += qint64(info.st_size);
    }
    return total;
  };
  const std::size_t count = listing.entries.size();
  const std::size_t threads =
      count < 1024 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<qint64> totals(threads, 0);
  RunParts(threads, [&](std::size_t t) { totals[t] = sum(count * t / threads, count * (t + 1) / threads); });
  ::close(dir);
  qint64 total = 0;
  for (const qint64 part : totals) total += part;
  return total;
}

FolderFileIndex::SizeMeasure::SizeMeasure(FolderFileIndex& index, const QString& folder)
    : index_(index), folder_(folder) {
  // A folder already read, or one another measure is reading, is measured at Wait.
  if (folder.isEmpty() || index.folders_.count(folder) != 0 || index.reading_) return;
  listing_ = std::make_shared<Folder>();
  listing_->folder = folder;
  const QByteArray path = QFile::encodeName(folder);
  started_ = TryStartThread(thread_, [this, path] {
    try {
      // Only as spelt: another spelling is looked for by the caller's thread.
      RawBatch batch;
      RawFolder raw;
      if (ReadRaw(path, batch, raw)) {
        listing_->read = true;
        listing_->path = folder_;
        const DecodedNames names = Decode(batch);
        TakeNames(*listing_, names.text, names.starts, batch.types, raw.first, raw.end);
        Index(*listing_);
      }
    } catch (...) {
      listing_->read = false;
      failure_ = std::current_exception();
    }
    listed_.count_down();
    try {
      if (listing_->read) total_ = index_.VisibleFilesSize(static_cast<const Folder*>(listing_.get()));
    } catch (...) {
      failure_ = std::current_exception();
    }
  });
  if (started_) index.reading_ = this;
}

FolderFileIndex::SizeMeasure::~SizeMeasure() {
  if (index_.reading_ == this) index_.reading_ = nullptr;
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<FolderFileIndex::Listing> FolderFileIndex::SizeMeasure::TakeListing() {
  if (!started_) return nullptr;
  listed_.wait();
  return listing_;
}

qint64 FolderFileIndex::SizeMeasure::Wait() {
  if (index_.reading_ == this) index_.reading_ = nullptr;
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  if (started_ && listing_->read) return total_;
  // Not read aside: as VisibleFilesSize answers for the folder as the index finds it.
  return index_.VisibleFilesSize(index_.Find(folder_));
}

}  // namespace platform
