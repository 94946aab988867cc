#pragma once
// Answers "does this file exist?" for many files of the same folders, as
// fso().FileExists answers it (a regular file, links followed, the name found
// without regard to case when it is not there as spelt), reading each folder
// once instead of looking every path up from the root. For a load that tests
// 200,000 song files in 16,000 album folders.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <exception>
#include <functional>
#include <latch>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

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
  // Reads these folders now, several at a time: a disk answers many small
  // reads at once faster than one after the other.
  void ReadAhead(const QStringList& folders);
  bool FileExists(const Folder* folder, QStringView name);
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
  // Hashes a name's (or a folder path's) UTF-16 units with the standard
  // library's string hash, far quicker per name than qHash's.
  struct NameHash {
    std::size_t operator()(QStringView name) const noexcept {
      return std::hash<std::u16string_view>{}(std::u16string_view(name.utf16(), std::size_t(name.size())));
    }
  };
  struct Entry {
    QString name;
    unsigned char type;  // dirent d_type
    std::size_t hash = 0;  // NameHash of the name, in a listing of many names
  };
  struct Listing {
    QString folder;          // as asked for
    bool read = false;       // false: the folder could not be listed
    QString path;            // as listed (the spelling found on disk)
    QString names;  // the text that the entries' names are views of
    std::vector<Entry> entries;
    // For folders of many names: each entry's number + 1 by its name's hash,
    // in a table twice their number probed slot after slot (0: a free slot).
    std::vector<quint32> table;
  };
  const Listing& ListingOf(const QString& folder);
  static std::unique_ptr<Listing> Read(const QString& folder);
  static void Index(Listing& listing);
  // The entry of exactly this name, or null.
  static const Entry* Named(const Listing& listing, QStringView name);
  // The entry a lookup of the name finds (FoundName), or null.
  static const Entry* Found(const Listing& listing, QStringView name);
  // The entries of a listing, names `first` to `end` of a decoded read (see the .cpp).
  static void TakeNames(Listing& listing, const QString& text, const std::vector<qsizetype>& starts,
                        const std::vector<unsigned char>& types, std::size_t first, std::size_t end);
  static constexpr std::size_t kLinearNames = 32;
  bool IsFile(const Listing& listing, const Entry& entry) const;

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
};

}  // namespace platform
