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
#include <cstdint>
#include <memory>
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
  bool FileExists(const Folder* folder, const QString& name);
  // True when `path` is a folder there as spelt, answered from one listing
  // of its parent's names shared by its siblings; false otherwise (it may still exist
  // in another letter case: ask fso() then).
  bool FolderThereAsSpelt(const QString& path);
  // The bytes of the files the folder holds directly (links followed), the
  // hidden ones (".name") left out, from the same listing; -1 when the folder
  // could not be read.
  qint64 VisibleFilesSize(const Folder* folder) const;

 private:
  // A name in its listing's names, a few bytes each: 200,000 names of
  // 16,000 folders held at once.
  struct Entry {
    std::uint32_t at, size;  // in names
    unsigned char type;      // dirent d_type
  };
  struct Listing {
    QString folder;          // as asked for
    bool read = false;       // false: the folder could not be listed
    QString path;            // as listed (the spelling found on disk)
    QString names;           // every name, back to back
    std::vector<Entry> entries;
    QHash<QStringView, int> byName;  // for folders of many names, viewing names
    QStringView name(const Entry& e) const { return QStringView(names).mid(e.at, e.size); }
    void Add(const QString& name, unsigned char type);
  };
  const Listing& ListingOf(const QString& folder);
  static std::unique_ptr<Listing> Read(const QString& folder);
  static void Index(Listing& listing);
  static constexpr std::size_t kLinearNames = 32;
  bool IsFile(const Listing& listing, const Entry& entry) const;

  // The parents FolderThereAsSpelt listed, the last one asked kept at hand.
  const FolderNames& NamesOf(QStringView folder);
  QHash<QString, FolderNames*> names_;
  std::vector<std::unique_ptr<FolderNames>> ownedNames_;
  QString lastNamesFolder_;
  const FolderNames* lastNames_ = nullptr;

  QHash<QString, Listing*> folders_;
  std::vector<std::unique_ptr<Listing>> listings_;
};

}  // namespace platform
