#include "platform/fso/FolderFileIndex.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/basic/LargePages.h"
#include "platform/basic/Threads.h"
#include "platform/fso/FolderNames.h"
#include "platform/aside/AsideWork.h"
#include "platform/fso/FolderStamp.h"
#include "platform/fso/ParentFolder.h"
#include "platform/fso/Fso.h"
#include "platform/fso/SystemError.h"
#include "platform/basic/BasicError.h"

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
  if (found != folders_.end()) {
    Settle(*found->second);
    return *found->second;
  }
  if (reading_ && reading_->folder_ == folder) {
    std::shared_ptr<Listing> shared = reading_->TakeListing();
    reading_ = nullptr;
    if (shared && shared->read) {
      folders_.emplace(folder, shared.get());
      sharedListings_.push_back(shared);
      return *shared;
    }
  }
  auto owned = std::make_unique<Folder>();
  owned->folder = folder;
  Read(*owned);
  Listing& listing = *owned;
  folders_.emplace(folder, owned.get());
  listings_.push_back(std::move(owned));
  return listing;
}

// A folder's names as read, each followed by a NUL: name n begins at
// starts[n] and has the dirent type types[n]. Reused from folder to folder.
struct FolderFileIndex::RawNames {
  std::string bytes;
  std::vector<quint32> starts;
  std::vector<unsigned char> types;
  // The folder's stamp taken before its entries were read, and whether an
  // entry's type came from the file it leads to (a link, a share's unknown).
  std::optional<FolderStamp> stamp;
  bool linked = false;
};

// Memory handed out in large blocks, so that the many small listings of a
// read-ahead leave nothing small behind in the threads' allocators.
struct FolderFileIndex::Blocks {
  static constexpr std::size_t kBlock = std::size_t(256) << 10;
  std::vector<std::unique_ptr<char[]>> blocks;
  char* at = nullptr;
  std::size_t left = 0;
  char* Take(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t(7);
    if (bytes > left) {
      const std::size_t size = std::max(bytes, kBlock);
      blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
      at = blocks.back().get();
      platform::CommitPages(at, size);
      left = size;
    }
    char* taken = at;
    at += bytes;
    left -= bytes;
    return taken;
  }
};

namespace {
constexpr long kDeviceIOError = 57;  // the run-time catalogue's "Device I/O error"

bool ReadRaw(const QByteArray& path, std::string& bytes, std::vector<quint32>& starts,
             std::vector<unsigned char>& types, bool resolveTypes = false, ParentFolder* parents = nullptr,
             std::optional<FolderStamp>* stamp = nullptr, bool* linked = nullptr);
}  // namespace

// The folders of a ReadAhead, claimed one by one in their order by its
// threads. Shared by its threads, which nobody joins: one held by a folder
// that never answers keeps it alive, and ends with the program at the latest.
struct FolderFileIndex::ReadingAhead : std::enable_shared_from_this<ReadingAhead> {
  std::vector<std::unique_ptr<Listing>> listings;
  std::vector<QByteArray> paths;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable listed;  // a listing was read or failed
  std::deque<Blocks> blocks;       // by thread, under lock
  std::deque<AsideWork> readers;   // the threads started, under lock
  // Callers in WaitFor: a thread that has read a listing wakes them, and
  // only then takes the lock.
  std::atomic<int> waiting{0};

  // Starts one more thread (the lock held); false when refused.
  bool StartThread() {
    blocks.emplace_back();
    AsideWork reader([self = shared_from_this(), own = &blocks.back(), n = int(readers.size())] { self->Work(*own, n); },
                     {}, AsideWork::Limit::Stretches);
    if (reader.refused()) return false;
    readers.push_back(reader);
    return true;
  }
  void Work(Blocks& own, int reader) {
    RawNames raw;
    ParentFolder parents;
    for (std::size_t k; !stop && (k = next.fetch_add(1)) < listings.size();) {
      Listing& listing = *listings[k];
      listing.readBy = reader;
      int unclaimed = kUnclaimed;
      if (!listing.state.compare_exchange_strong(unclaimed, kReading)) continue;
      bool read = false;
      try {
        // The types the listing left open (a share's DT_UNKNOWN, a link)
        // are asked here too: a file whose look never answers holds this
        // thread, under the listing's limit, not the one that looks it up.
        const AsideWork::Looking looking;
        read = ReadRaw(paths[k], raw.bytes, raw.starts, raw.types, true, &parents, &raw.stamp, &raw.linked);
      } catch (...) {
      }
      int reading = kReading;
      if (listing.state.compare_exchange_strong(reading, kLaying)) {
        try {
          if (read) {
            listing.read = true;
            listing.path = listing.folder;
            Lay(listing, raw, &own);
          }
        } catch (...) {
          listing.read = false;  // left to the ordinary road
        }
        listing.state.store(kReadAside, std::memory_order_release);
      }
      // Whoever waits counted itself before it looked at the state (under
      // the lock it waits with): either it sees the listing read, or it is
      // counted here and woken.
      std::atomic_thread_fence(std::memory_order_seq_cst);
      if (waiting.load(std::memory_order_relaxed) > 0) {
        { const std::lock_guard<std::mutex> guard(lock); }
        listed.notify_all();
      }
    }
  }
  // Waits until a thread has read the listing (true), or gives it up once
  // it has not answered within the limit while the system holds its thread
  // (false); a thread only late is waited for in short steps.
  bool WaitFor(Listing& listing) {
    using Clock = AsideWork::Clock;
    const auto limit = std::chrono::milliseconds(kListingLimitMs);
    auto deadline = Clock::now() + limit;
    // A folder another look has been held on is waited for only what is
    // left of the limit since that look began.
    if (const auto held = AsideWork::LookingSince(QFile::encodeName(listing.folder)))
      deadline = std::min(deadline, *held + limit);
    std::unique_lock<std::mutex> held(lock);
    struct Counted {
      std::atomic<int>& waiting;
      explicit Counted(std::atomic<int>& w) : waiting(w) { waiting.fetch_add(1); }
      ~Counted() { waiting.fetch_sub(1); }
    } counted(waiting);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (;;) {
      int state = listing.state.load(std::memory_order_acquire);
      if (state == kReadAside) return true;
      if (state == kLaying || Clock::now() < deadline) {
        listed.wait_until(held, state == kLaying ? Clock::now() + std::chrono::milliseconds(10) : deadline);
        continue;
      }
      if (state == kReading && !readers[std::size_t(listing.readBy)].held(0)) {
        deadline = Clock::now() + std::chrono::milliseconds(AsideWork::kLateStepMs);  // only late
        continue;
      }
      if (state == kReading && listing.state.compare_exchange_strong(state, kGivenUp)) {
        StartThread();  // in place of the one the folder holds
        return false;
      }
      // Not begun: every thread is held by other folders.
      if (state == kUnclaimed) StartThread();
      deadline = Clock::now() + limit;
    }
  }
};

namespace {

void ReportListingCutShort(const QByteArray& path, int code) {
  ReportLateFailure(QStringLiteral("ListFolder"),
                    BasicError(NumberOfErrno(code), QStringLiteral("The listing of %1 ended part way: %2")
                                                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(code)))));
}

// An entry's type as IsFile takes it once asked of the file itself (links
// followed): DT_REG, another type, or kLeadsNowhere.
void ResolveTypes(int dir, const std::string& bytes, const std::vector<quint32>& starts,
                  std::vector<unsigned char>& types) {
  for (std::size_t n = 0; n < types.size(); ++n) {
    if (types[n] != DT_LNK && types[n] != DT_UNKNOWN) continue;
    struct stat info;
    types[n] = ::fstatat(dir, bytes.data() + starts[n], &info, 0) == 0 ? IFTODT(info.st_mode)
                                                                        : FolderFileIndex::kLeadsNowhere;
  }
}

bool ReadRaw(const QByteArray& path, std::string& bytes, std::vector<quint32>& starts,
             std::vector<unsigned char>& types, bool resolveTypes, ParentFolder* parents,
             std::optional<FolderStamp>* stamp, bool* linked) {
  bytes.clear();
  starts.clear();
  types.clear();
  if (stamp) stamp->reset();
  if (linked) *linked = false;
  // The entries read straight into a buffer of this thread's: opendir would
  // ask the folder's block size and allocate its own buffer, each folder.
  const int dir = parents ? parents->OpenFolder(path) : ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // Before the entries: a change while they are read moves the stamp past
  // this one, unless the stamp's times lie within the grain of the clock
  // now (a change in the same grain keeps them): such a stamp is no proof.
  if (stamp) {
    *stamp = FolderStamp::OfDescriptor(dir);
    if (*stamp && !(*stamp)->Settled()) stamp->reset();
  }
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(dir, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // As readdir: an error ends the listing with what was read. It is no end
    // of the folder, though (a failing stick's EIO): said once, in the log,
    // and the listing has no stamp (nothing may keep what it answered).
    if (got < 0) {
      ReportListingCutShort(path, errno);
      if (stamp) stamp->reset();
    }
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      starts.push_back(quint32(bytes.size()));
      bytes.append(e->d_name);
      bytes.push_back('\0');
      types.push_back(e->d_type);
    }
  }
  if (linked)
    *linked = std::any_of(types.begin(), types.end(), [](unsigned char t) { return t == DT_LNK || t == DT_UNKNOWN; });
  if (resolveTypes) ResolveTypes(dir, bytes, starts, types);
  ::close(dir);
  return true;
}

// Whether a folder path ends in a backslash (asked for every name looked up).
bool EndsInBackslash(const QString& folder) { return !folder.isEmpty() && folder.back() == QLatin1Char('\\'); }

// Whether a name holds a "/" or a "\\" (a path, not a name).
bool HoldsSeparator(std::string_view name) {
  for (const char c : name)
    if (c == '/' || c == '\\') return true;
  return false;
}

// The name's low hash bits kept in its slot.
quint32 HashOf(std::string_view name) { return quint32(std::hash<std::string_view>{}(name)); }

// Whether the bytes are UTF-8 that QString::fromUtf8 decodes without a
// replacement, so that they are the bytes the text encodes to again.
bool IsPlainUtf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    const unsigned char c = *at;
    if (c < 0x80) {
      ++at;
      continue;
    }
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - at <= more) return false;
    if (at[1] < low || at[1] > high) return false;
    for (int k = 2; k <= more; ++k)
      if ((at[k] & 0xC0) != 0x80) return false;
    at += more + 1;
  }
  // A byte order mark at the start is dropped by the decoder.
  return !(bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF");
}

// A name's UTF-8 bytes as QFile::encodeName gives them, made without an
// allocation for a name of common length.
class Utf8Name {
 public:
  explicit Utf8Name(QStringView name) {
    if (std::size_t(name.size()) * 3 > sizeof(small_) || !Encode(name)) {
      heap_ = QFile::encodeName(name.toString());
      view_ = std::string_view(heap_.constData(), std::size_t(heap_.size()));
    }
  }
  std::string_view View() const { return view_; }

 private:
  // False for a name holding a lone surrogate (left to Qt's encoder).
  bool Encode(QStringView name) {
    char* out = small_;
    for (qsizetype n = 0; n < name.size(); ++n) {
      char32_t c = name[n].unicode();
      if (c < 0x80) {
        *out++ = char(c);
        continue;
      }
      if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) {
        if (c > 0xDBFF || n + 1 == name.size() || !name[n + 1].isLowSurrogate()) return false;
        c = QChar::surrogateToUcs4(char16_t(c), name[++n].unicode());
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
      } else {
        *out++ = char(0xE0 | (c >> 12));
      }
      *out++ = char(0x80 | ((c >> 6) & 0x3F));
      *out++ = char(0x80 | (c & 0x3F));
    }
    view_ = std::string_view(small_, std::size_t(out - small_));
    return true;
  }
  char small_[768];
  QByteArray heap_;
  std::string_view view_;
};

}  // namespace

bool FolderFileIndex::ListAsSpelt(Listing& listing, const QByteArray& path, RawNames& raw, Blocks* blocks) {
  if (!ReadRaw(path, raw.bytes, raw.starts, raw.types, false, nullptr, &raw.stamp, &raw.linked)) return false;
  listing.read = true;
  listing.path = listing.folder;
  Lay(listing, raw, blocks);
  return true;
}

void FolderFileIndex::Lay(Listing& listing, const RawNames& raw, Blocks* blocks) {
  // The entries, the table (for many names) and the names in one piece of memory.
  const std::size_t count = raw.types.size();
  const std::size_t tableSize = count > kLinearNames ? std::bit_ceil(count * 2) : 0;
  const std::size_t entryBytes = (count * sizeof(Entry) + 7) & ~std::size_t(7);
  const std::size_t bytes = entryBytes + tableSize * sizeof(Slot) + raw.bytes.size();
  char* memory = nullptr;
  if (blocks) {
    memory = blocks->Take(bytes);
  } else {
    listing.own = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(bytes, 1));
    memory = listing.own.get();
  }
  auto* entries = reinterpret_cast<Entry*>(memory);
  auto* table = reinterpret_cast<Slot*>(memory + entryBytes);
  char* names = memory + entryBytes + tableSize * sizeof(Slot);
  std::memcpy(names, raw.bytes.data(), raw.bytes.size());
  for (std::size_t n = 0; n < count; ++n) {
    const quint32 end = n + 1 < count ? raw.starts[n + 1] : quint32(raw.bytes.size());
    entries[n] = {raw.starts[n], quint16(end - raw.starts[n] - 1), raw.types[n]};
  }
  if (tableSize > 0) {
    std::memset(static_cast<void*>(table), 0, tableSize * sizeof(Slot));
    for (std::size_t n = 0; n < count; ++n) {
      const quint32 hash = HashOf(std::string_view(names + entries[n].at, entries[n].size));
      std::size_t slot = hash & (tableSize - 1);
      while (table[slot].entry != 0) slot = (slot + 1) & (tableSize - 1);
      table[slot] = {quint32(n + 1), hash};
    }
  }
  listing.names = names;
  listing.namesSize = raw.bytes.size();
  listing.entries = entries;
  listing.count = count;
  listing.table = tableSize > 0 ? table : nullptr;
  listing.tableSize = tableSize;
  listing.direct = !listing.folder.isEmpty() && !EndsInBackslash(listing.folder);
  listing.stamp = raw.stamp;
  listing.linked = raw.linked;
}

void FolderFileIndex::ReadAhead(const QStringList& folders) {
  auto ahead = std::make_shared<ReadingAhead>();
  ahead->listings.reserve(std::size_t(folders.size()));
  ahead->paths.reserve(std::size_t(folders.size()));
  folders_.reserve(folders_.size() + std::size_t(folders.size()));
  // Each folder once: one already known, or named twice, is not read again.
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    auto listing = std::make_unique<Folder>();
    ahead->paths.push_back(QFile::encodeName(folder));
    if (!folders_.try_emplace(folder, listing.get()).second) {
      ahead->paths.pop_back();
      continue;
    }
    listing->folder = folder;
    listing->state = kUnclaimed;
    listing->ahead = ahead.get();
    ahead->listings.push_back(std::move(listing));
  }
  const std::size_t wanted = ahead->listings.size();
  if (wanted == 0) return;
  // No more threads than the cores the process may run on: on a machine of
  // few, more only take turns.
  const std::size_t threads = wanted < 64 ? 1 : std::clamp<std::size_t>(UsableCores(), 1, 8);
  // A thread the system refuses leaves its share to the others, or to Find.
  {
    const std::lock_guard<std::mutex> guard(ahead->lock);
    for (std::size_t t = 0; t < threads; ++t) ahead->StartThread();
  }
  readings_.push_back(std::move(ahead));
}

void FolderFileIndex::WaitForReadAhead(Listing& listing, int state) {
  bool threads = false;
  {
    const std::lock_guard<std::mutex> guard(listing.ahead->lock);
    threads = !listing.ahead->readers.empty();
  }
  if (!threads) {
    // No thread could be started for it: read here.
    if (listing.state.compare_exchange_strong(state, kReading)) {
      RawNames raw;
      ListAsSpelt(listing, QFile::encodeName(listing.folder), raw, nullptr);
    }
  } else if (!listing.ahead->WaitFor(listing)) {
    listing.read = false;
    listing.stalled = true;
    ReportLateFailure(QStringLiteral("ListFolder"),
                      BasicError(kDeviceIOError,
                                 QStringLiteral("The listing of %1 did not answer within %2 s: its files count as missing")
                                     .arg(listing.folder)
                                     .arg(kListingLimitMs / 1000)));
  }
}

void FolderFileIndex::Settle(Listing& listing) {
  int state = listing.state.load(std::memory_order_acquire);
  if (state == kSettled) return;
  // Read aside already (most are, the threads running ahead): nothing to wait for.
  if (state != kReadAside) WaitForReadAhead(listing, state);
  // Another spelling, or none: the ordinary road.
  if (!listing.read && !listing.stalled) Read(listing);
  listing.state.store(kSettled, std::memory_order_release);
}

const FolderFileIndex::Entry* FolderFileIndex::Named(const Listing& listing, std::string_view name) {
  if (!listing.table) {
    for (std::size_t n = 0; n < listing.count; ++n) {
      const Entry& e = listing.entries[n];
      if (e.size == name.size() && std::memcmp(listing.names + e.at, name.data(), name.size()) == 0) return &e;
    }
    return nullptr;
  }
  const std::size_t mask = listing.tableSize - 1;
  const quint32 hash = HashOf(name);
  for (std::size_t slot = hash & mask; listing.table[slot].entry != 0; slot = (slot + 1) & mask) {
    if (listing.table[slot].hash != hash) continue;
    const Entry& e = listing.entries[listing.table[slot].entry - 1];
    if (listing.NameOf(e) == name) return &e;
  }
  return nullptr;
}

void FolderFileIndex::Read(Listing& listing) {
  const QString& folder = listing.folder;
  // The folder as spelt, else the spelling that exists without regard to case.
  RawNames raw;
  for (int attempt = 0; attempt < 2 && !folder.isEmpty(); ++attempt) {
    const QString path = attempt == 0 ? folder : fso().Resolve(folder);
    if (!ReadRaw(QFile::encodeName(path), raw.bytes, raw.starts, raw.types, false, nullptr, &raw.stamp, &raw.linked))
      continue;
    listing.read = true;
    listing.path = path;
    Lay(listing, raw, nullptr);
    break;
  }
}

bool FolderFileIndex::IsFile(const Listing& listing, const Entry& entry) {
  if (entry.type == DT_REG) return true;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
  struct stat info;
  QByteArray path = QFile::encodeName(listing.path);
  if (!path.endsWith('/')) path += '/';
  path += QByteArrayView(listing.names + entry.at, entry.size);
  return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderFileIndex::FileExists(const Folder* listing, QStringView name) {
  // Names that are paths themselves, and folders that cannot be read, take
  // the ordinary road.
  if (listing->stalled) return false;
  // A folder not listed at all: the caller may prove it missing (NotListed).
  if (!listing->read) return fso().FileExists(FileSystem::BuildPath(listing->folder, name.toString()));
  if (!listing->direct || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name == u"." || name == u"..") {
    beyondListings_.store(true, std::memory_order_relaxed);
    return fso().FileExists(FileSystem::BuildPath(listing->folder, name.toString()));
  }
  return Exists(*listing, Utf8Name(name).View(), name);
}

bool FolderFileIndex::FileExistsUtf8(const Folder* listing, QByteArrayView name) {
  const std::string_view bytes(name.data(), std::size_t(name.size()));
  if (!listing->read || !listing->direct || bytes.empty() || HoldsSeparator(bytes) || bytes == "." ||
      bytes == ".." || !IsPlainUtf8(bytes))
    return FileExists(listing, QString::fromUtf8(name));
  return Exists(*listing, bytes, QStringView());
}

bool FolderFileIndex::Exists(const Listing& listing, std::string_view utf8, QStringView name) {
  const Entry* found = Found(listing, utf8, name);
  return found && IsFile(listing, *found);
}

QStringView FolderFileIndex::Listing::DecodedName(std::size_t n) const {
  std::call_once(decodedOnce, [this] {
    // Each name decoded alone, as a listing by name decodes it (a byte order
    // mark at a name's start is dropped), one after another in one text.
    starts.reserve(count + 1);
    for (std::size_t k = 0; k < count; ++k) {
      starts.push_back(decoded.size());
      decoded += QFile::decodeName(QByteArray::fromRawData(names + entries[k].at, entries[k].size));
    }
    starts.push_back(decoded.size());
  });
  return QStringView(decoded).mid(starts[n], starts[n + 1] - starts[n]);
}

const FolderFileIndex::Entry* FolderFileIndex::Found(const Listing& listing, std::string_view utf8,
                                                     QStringView name) {
  if (const Entry* exact = Named(listing, utf8)) return exact;
  if (listing.count == 0) return nullptr;
  // Another spelling: the first in name order that differs only in case.
  QString text;
  if (name.isNull()) {
    text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    name = text;
  }
  std::size_t other = listing.count;
  for (std::size_t n = 0; n < listing.count; ++n) {
    const QStringView candidate = listing.DecodedName(n);
    if (candidate.size() == name.size() && candidate.compare(name, Qt::CaseInsensitive) == 0 &&
        (other == listing.count || candidate < listing.DecodedName(other)))
      other = n;
  }
  if (other == listing.count) return nullptr;
  const Entry& e = listing.entries[other];
  if (IsPlainUtf8(listing.NameOf(e))) return &e;
  // A name that is not UTF-8 is opened as its text encodes: another entry, or none.
  return Named(listing, Utf8Name(listing.DecodedName(other)).View());
}

std::optional<FolderStamp> FolderFileIndex::StampOf(const Folder* folder) {
  if (!folder || !folder->read || folder->stalled || !folder->direct || folder->linked) return std::nullopt;
  return folder->stamp;
}

QString FolderFileIndex::ListedPath(const Folder* folder) { return folder && folder->read ? folder->path : QString(); }

bool FolderFileIndex::NotListed(const Folder* folder) { return folder && !folder->read && !folder->stalled; }

bool FolderFileIndex::LookedBeyondListings() const { return beyondListings_.load(std::memory_order_relaxed); }

QStringView FolderFileIndex::FoundName(const Folder* folder, QStringView name) {
  if (!folder->read || name.isEmpty()) return {};
  const Entry* found = Found(*folder, Utf8Name(name).View(), name);
  return found ? folder->DecodedName(std::size_t(found - folder->entries)) : QStringView();
}

FolderFileIndex::FolderFileIndex() = default;
FolderFileIndex::~FolderFileIndex() {
  // Their threads end after the folder each is reading (never waited for).
  for (const std::shared_ptr<ReadingAhead>& reading : readings_) reading->stop = true;
}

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
      const char* name = listing.names + e.at;  // NUL-terminated
      if (name[0] == '.') continue;
      if (e.type != DT_REG && e.type != DT_LNK && e.type != DT_UNKNOWN) continue;
      struct stat info;
      if (::fstatat(dir, name, &info, 0) == 0 && S_ISREG(info.st_mode))
        total += qint64(info.st_size);
    }
    return total;
  };
  const std::size_t count = listing.count;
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
      RawNames raw;
      ListAsSpelt(*listing_, path, raw, nullptr);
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
