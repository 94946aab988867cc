#pragma once
// Answers "does this file exist?" for many files of the same folders, as
// fso().FileExists answers it (a regular file, links followed, the name found
// without regard to case when it is not there as spelt), reading each folder
// once instead of looking every path up from the root. For a load that tests
// 200,000 song files in 16,000 album folders. A listing keeps the names as the
// system gives them (bytes): a name is looked up as its UTF-8 bytes, and the
// names are decoded into text only when one is not there as spelt.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <exception>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/fso/FolderStamp.h"

namespace platform {

class FolderNames;

class FolderFileIndex {
 public:
  FolderFileIndex();
  ~FolderFileIndex();
  FolderFileIndex(const FolderFileIndex&) = delete;
  FolderFileIndex& operator=(const FolderFileIndex&) = delete;

  bool FileExists(const QString& folder, const QString& name);

  // A folder read once, for callers that test many names in it.
  class Folder;
  const Folder* Find(const QString& folder);
  // Starts reading these folders on several threads: a disk answers many
  // small reads at once faster than one after the other. Returns at once;
  // Find of one of them waits for that folder only, so the caller may read
  // the songs meanwhile, best in the order of `folders`. A folder whose
  // listing has not answered within kListingLimitMs of Find's wait (a share
  // or a disk that stopped answering) is left to its thread, never waited
  // for again, logged, and holds no file: its thread is replaced so that the
  // others go on. Only when no thread could be started does Find read one
  // itself.
  void ReadAhead(const QStringList& folders);
  // The folders read ahead have the type of each entry the listing gave
  // none of (a share's DT_UNKNOWN) or that is a link asked of the file on
  // the same thread, so that a file whose look never answers counts against
  // its folder's limit (the folder's files then count as missing) instead of
  // holding the thread that looks it up.
  static constexpr int kListingLimitMs = 20000;
  // The type of an entry so asked that leads to nothing (a broken link).
  static constexpr unsigned char kLeadsNowhere = 0xFF;
  // FileExists of a name, safe to call from several threads at once.
  bool FileExists(const Folder* folder, QStringView name);
  // The same for a name given as UTF-8 text (bytes that are not UTF-8 read
  // as QString::fromUtf8 reads them): a valid one is looked up as it is.
  bool FileExistsUtf8(const Folder* folder, QByteArrayView name);
  // True when `path` is a folder there as spelt, answered from one listing
  // of its parent's names shared by its siblings; false otherwise (it may still exist
  // in another letter case: ask fso() then).
  bool FolderThereAsSpelt(const QString& path);
  // The entry a lookup of `name` in the folder finds, as fso() finds it: the
  // name itself when there, else the first in name order that differs only
  // in case; an empty view when none does (or the folder was not read).
  static QStringView FoundName(const Folder* folder, QStringView name);
  // The bytes of the files the folder holds directly (links followed), the
  // hidden ones (".name") left out, from the same listing; -1 when the folder
  // could not be read.
  qint64 VisibleFilesSize(const Folder* folder) const;
  // The folder's stamp as it was just before its entries were read, for a
  // caller that keeps what the listing answered until the folder changes.
  // Given only when the listing alone answers for the folder's files: read
  // in time and whole (no read error cut it short), with no link or entry
  // of unknown type in it, and its times settled when it was listed
  // (FolderStamp::Settled).
  static std::optional<FolderStamp> StampOf(const Folder* folder);
  // Where the folder was listed: as spelt or as found in other letters;
  // empty when it was not.
  static QString ListedPath(const Folder* folder);
  // Whether the folder could not be listed, in any letters (missing, or not
  // a folder that can be read), as opposed to one given up for not answering:
  // its files were asked of the system by their whole paths.
  static bool NotListed(const Folder* folder);
  // Whether a FileExists of a folder that was listed was answered beyond its
  // listing (the name a path, the folder's name ending in "\\"): no stamp
  // covers that answer.
  bool LookedBeyondListings() const;

 private:
  struct Listing;

 public:
  // VisibleFilesSize of a folder measured on a helper thread from the moment
  // it is made, the folder read there first, while the caller goes on with
  // other work: the caller's Find of the folder waits only for the listing,
  // which both then share (and only read). Wait gives the total. Without a
  // helper thread, or for a folder not there as spelt, the caller's thread
  // does both. The index must outlive it; it is waited for at the latest when
  // destroyed.
  class SizeMeasure {
   public:
    SizeMeasure(FolderFileIndex& index, const QString& folder);
    ~SizeMeasure();
    SizeMeasure(const SizeMeasure&) = delete;
    SizeMeasure& operator=(const SizeMeasure&) = delete;
    qint64 Wait();

   private:
    friend class FolderFileIndex;
    // The listing read aside, once it is there.
    std::shared_ptr<Listing> TakeListing();

    FolderFileIndex& index_;
    QString folder_;
    std::shared_ptr<Listing> listing_;
    std::latch listed_{1};
    std::thread thread_;
    qint64 total_ = -1;
    std::exception_ptr failure_;
    bool started_ = false;
  };

 private:
  // Hashes a folder path's UTF-16 units with the standard library's string
  // hash, far quicker per name than qHash's.
  struct NameHash {
    std::size_t operator()(QStringView name) const noexcept {
      return std::hash<std::u16string_view>{}(std::u16string_view(name.utf16(), std::size_t(name.size())));
    }
  };
  // A name of a listing: its bytes in the listing's names, its dirent d_type.
  struct Entry {
    quint32 at = 0;
    quint16 size = 0;
    unsigned char type = 0;
  };
  // A slot of the hash table of a listing of many names: entry number + 1
  // (0: a free slot) and the low bits of the name's hash.
  struct Slot {
    quint32 entry;
    quint32 hash;
  };
  // Where a listing stands: not begun, being read by a read-ahead thread,
  // read as spelt by one, or settled for lookups.
  // A thread that read a folder lays it out only if Find has not given it
  // up meanwhile.
  enum State : int { kUnclaimed, kReading, kLaying, kReadAside, kGivenUp, kSettled };
  struct ReadingAhead;
  struct Listing {
    // What a lookup reads, side by side: the names as listed, each followed
    // by a NUL; their entries; for many names, a table twice their number
    // probed slot after slot. They lie in `own`, or in the memory of the
    // read-ahead that listed the folder.
    const char* names = nullptr;
    std::size_t namesSize = 0;
    const Entry* entries = nullptr;
    std::size_t count = 0;
    const Slot* table = nullptr;
    std::size_t tableSize = 0;
    bool read = false;       // false: the folder could not be listed
    bool stalled = false;    // its listing did not answer: it holds no file
    // Names are looked up in the listing itself: it was read, and its folder
    // is a path that a name joins with a "/" (not empty, no closing "\\").
    bool direct = false;
    QString folder;          // as asked for
    QString path;            // as listed (the spelling found on disk)
    std::optional<FolderStamp> stamp;  // taken before the entries were read
    bool linked = false;     // an entry's type is the type of what it leads to
    std::unique_ptr<char[]> own;
    std::atomic<int> state{kSettled};
    ReadingAhead* ahead = nullptr;  // the read-ahead that lists it, if any
    int readBy = -1;                // the read-ahead thread that claimed it
    // The names decoded, at the first lookup that needs them (by whichever
    // thread asks first): name n is decoded[starts[n], starts[n + 1]).
    mutable std::once_flag decodedOnce;
    mutable QString decoded;
    mutable std::vector<qsizetype> starts;

    std::string_view NameOf(const Entry& e) const { return {names + e.at, e.size}; }
    QStringView DecodedName(std::size_t n) const;
  };
  struct RawNames;
  // Reading memory: a listing's own, or a read-ahead thread's blocks.
  struct Blocks;
  static bool ListAsSpelt(Listing& listing, const QByteArray& path, RawNames& raw, Blocks* blocks);
  static void Lay(Listing& listing, const RawNames& raw, Blocks* blocks);
  // A listing begun by ReadAhead made ready for lookups on the caller's thread.
  static void Settle(Listing& listing);
  // Settle's wait for a listing not read aside yet (`state`, as last seen).
  static void WaitForReadAhead(Listing& listing, int state);
  const Listing& ListingOf(const QString& folder);
  // The folder as spelt, else as fso() resolves its spelling; into `listing`.
  static void Read(Listing& listing);
  // The entry of exactly these bytes, or null.
  static const Entry* Named(const Listing& listing, std::string_view name);
  // The entry a lookup of the name finds (FoundName), or null; `name` is
  // `utf8` as text, or null to be decoded from it when needed.
  static const Entry* Found(const Listing& listing, std::string_view utf8, QStringView name);
  static bool Exists(const Listing& listing, std::string_view utf8, QStringView name);
  static constexpr std::size_t kLinearNames = 32;
  static bool IsFile(const Listing& listing, const Entry& entry);

  // The parents FolderThereAsSpelt listed, the last one asked kept at hand.
  const FolderNames& NamesOf(QStringView folder);
  QHash<QString, FolderNames*> names_;
  std::vector<std::unique_ptr<FolderNames>> ownedNames_;
  QString lastNamesFolder_;
  const FolderNames* lastNames_ = nullptr;

  std::unordered_map<QString, Listing*, NameHash> folders_;
  std::vector<std::unique_ptr<Listing>> listings_;
  // Listings read by a SizeMeasure, shared with it.
  std::vector<std::shared_ptr<Listing>> sharedListings_;
  // The folder a SizeMeasure is reading now, if any.
  SizeMeasure* reading_ = nullptr;
  // The read-aheads under way. Each owns the listings it fills, and its
  // threads share it: a thread held by a folder that never answers keeps
  // what it uses, and nobody waits for it.
  std::vector<std::shared_ptr<ReadingAhead>> readings_;
  std::atomic<bool> beyondListings_{false};
};

}  // namespace platform
