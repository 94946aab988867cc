#pragma once
// Walks a folder, optionally with its subfolders, and reports every file and
// folder that passes its filters through FileMatch and DirMatch: a list of
// extensions, attribute switches, a size window and a date window on one of
// the three file times. The walk is unsorted (file-system order, breadth first)
// or sorted (in each folder files before folders, each in name order, depth
// first). StopScan, from an event handler or a button, ends a running walk.
//
// Attributes on this system: a folder is a directory, hidden is a name that
// begins with ".", read-only is the owner-write bit off, normal is a file with
// neither; archive, system and compressed are never set. Sizes are 64-bit and
// file times are compared in local time to the minute.
#include <QDateTime>
#include <QObject>
#include <QString>

namespace library {

class cScanPath : public QObject {
  Q_OBJECT
 public:
  explicit cScanPath(QObject* parent = nullptr);

  qint64 DirCount() const { return dirCount_; }
  qint64 FileCount() const { return fileCount_; }

  // Extensions like "mp3;wma", "*.mp3;*.wma" or ".mp3;.wma"; "" or "*.*" for every file.
  QString Filter() const;
  void setFilter(const QString& filter);

  bool Folder() const { return folder_; }
  void setFolder(bool on) { folder_ = on; }
  bool Archive() const { return archive_; }
  void setArchive(bool on) { archive_ = on; }
  bool System() const { return system_; }
  void setSystem(bool on) { system_ = on; }
  bool Hidden() const { return hidden_; }
  void setHidden(bool on) { hidden_ = on; }
  bool ReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  bool Normal() const { return normal_; }
  void setNormal(bool on) { normal_ = on; }
  bool Compressed() const { return compressed_; }
  void setCompressed(bool on) { compressed_ = on; }

  // Bytes; 0 or less means no bound.
  qint64 MinimumSize() const { return minimumSize_; }
  void setMinimumSize(qint64 bytes) { minimumSize_ = bytes; }
  qint64 MaximumSize() const { return maximumSize_; }
  void setMaximumSize(qint64 bytes) { maximumSize_ = bytes; }
  // Local date and time; an invalid date means no bound.
  QDateTime FromDate() const { return fromDate_; }
  void setFromDate(const QDateTime& date) { fromDate_ = date; }
  QDateTime ToDate() const { return toDate_; }
  void setToDate(const QDateTime& date) { toDate_ = date; }
  // 0 last written, 1 created, 2 last accessed.
  int DateType() const { return dateType_; }
  void setDateType(int type) { dateType_ = type; }

  // Runs the whole walk; the events arrive during the call. Path gets a
  // trailing "/" when it has none, in the caller's variable too.
  void StartScan(QString& Path, bool SubFolders, bool Sorted);
  void StopScan() { stop_ = true; }

 signals:
  // Directory: the folder's name; Path: the folder it was found in, with a trailing "/".
  void DirMatch(QString& Directory, QString& Path);
  void FileMatch(QString& Filename, QString& Path);

 private:
  struct Entry;
  static bool ReadEntry(int dirFd, const char* name, int dateType, Entry& entry);
  bool Passes(const Entry& entry) const;
  void SortedWalk(const QString& path, bool subFolders);
  void UnsortedWalk(const QString& path, bool subFolders);
  void Yield();

  QString filter_;
  bool folder_ = true, archive_ = true, system_ = false, hidden_ = false, readOnly_ = true, normal_ = true,
       compressed_ = true;
  qint64 minimumSize_ = 0, maximumSize_ = 0;
  QDateTime fromDate_, toDate_;
  int dateType_ = 0;
  qint64 dirCount_ = 0, fileCount_ = 0;
  bool stop_ = false;
};

}  // namespace library
