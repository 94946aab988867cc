/*
 * Walks folders with POSIX directory calls: ReadEntry turns each entry into an Entry, Passes
 * filters it, and the walk emits FileMatch or DirMatch. StartScan normalises the filter and resets
 * the counters, then runs either the sorted depth-first walk or the unsorted breadth-first one.
 * Both walks call Yield every ten entries, so a StopScan reached through the event loop can set
 * stop_ and end the walk.
 */
#include "library/cScanPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QQueue>
#include <QVector>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace library {

// One directory entry as the filters see it.
struct cScanPath::Entry {
  QString name;
  bool isFolder = false;
  bool hidden = false;
  bool readOnly = false;
  bool link = false;  // a symbolic link: reported, never entered
  qint64 size = 0;
  QDateTime time;  // the chosen file time in local time, to the minute
};

namespace {

// VB's date 0, given to an unknown DateType.
QDateTime DateZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QDateTime ToMinute(const struct statx_timestamp& t) {
  // Only whole seconds are used, and the seconds are then cleared: 10:42:59 becomes 10:42:00, so
  // date windows compare to the minute.
  QDateTime local = QDateTime::fromSecsSinceEpoch(t.tv_sec);  // local time
  const QTime time = local.time();
  local.setTime(QTime(time.hour(), time.minute()));
  return local;
}

// True only for "." and ".."; a hidden name such as ".cache" is still read.
bool IsDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

}  // namespace

cScanPath::cScanPath(QObject* parent) : QObject(parent) {}

// Reads the entry's kind, size and chosen time; false when it cannot be read.
bool cScanPath::ReadEntry(int dirFd, const char* name, int dateType, Entry& e) {
  e.name = QFile::decodeName(name);
  e.hidden = e.name.startsWith(QLatin1Char('.'));
  struct statx sx {};
  // The link itself is read first so that link is known; for a link the target's stats replace it,
  // while a dangling link keeps its own and so shows as a file.
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  e.link = S_ISLNK(sx.stx_mode);
  if (e.link) {
    struct statx target {};
    if (statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &target) == 0) sx = target;
  }
  e.isFolder = S_ISDIR(sx.stx_mode);
  e.readOnly = (sx.stx_mode & S_IWUSR) == 0;
  e.size = static_cast<qint64>(sx.stx_size);
  switch (dateType) {
    case 0: e.time = ToMinute(sx.stx_mtime); break;
    // Uses birth time when the file system reports it, else the status-change time.
    case 1: e.time = ToMinute((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime); break;
    case 2: e.time = ToMinute(sx.stx_atime); break;
    default: e.time = DateZero(); break;
  }
  return true;
}

QString cScanPath::Filter() const {
  return filter_.endsWith(QLatin1Char(';')) ? filter_.left(filter_.size() - 1) : filter_;
}

void cScanPath::setFilter(const QString& filter) { filter_ = filter.trimmed(); }

bool cScanPath::Passes(const Entry& e) const {
  if (!e.isFolder && filter_ != QStringLiteral("*.*")) {
    const int dot = e.name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    // StartScan stored the list upper-cased with a trailing ';', so "mp3;wma" becomes "MP3;WMA;"
    // and "Song.Mp3" matches through "MP3;". A file with no dot fails unless the filter is "*.*",
    // and folders skip this test.
    if (!filter_.contains(e.name.mid(dot + 1).toUpper() + QLatin1Char(';'), Qt::CaseInsensitive)) return false;
  }
  if (e.readOnly && !readOnly_) return false;
  if (e.hidden && !hidden_) return false;
  if (e.isFolder && !folder_) return false;
  // A file counts as normal when it is neither read-only nor hidden; folders never take the size
  // or date windows below.
  if (!e.isFolder && !e.readOnly && !e.hidden && !normal_) return false;
  if (e.isFolder) return true;
  if (minimumSize_ > 0 && e.size < minimumSize_) return false;
  if (maximumSize_ > 0 && e.size > maximumSize_) return false;
  if (fromDate_.isValid() && e.time < fromDate_) return false;
  if (toDate_.isValid() && e.time > toDate_) return false;
  return true;
}

// Delivering pending events here is what lets a StopScan call set stop_ while the walk runs.
void cScanPath::Yield() { QCoreApplication::processEvents(); }

void cScanPath::StartScan(QString& Path, bool SubFolders, bool Sorted) {
  if (!Path.endsWith(QLatin1Char('/'))) Path += QLatin1Char('/');
  dirCount_ = 0;
  fileCount_ = 0;
  if (filter_.isEmpty())
    filter_ = QStringLiteral("*.*");
  else if (filter_ != QStringLiteral("*.*"))
    filter_ = filter_.toUpper() + QLatin1Char(';');
  stop_ = false;
  if (Sorted)
    SortedWalk(Path, SubFolders);
  else
    UnsortedWalk(Path, SubFolders);
}

void cScanPath::SortedWalk(const QString& path, bool subFolders) {
  if (stop_) return;
  QVector<QString> items;  // "0name" for a file, "1name" for a folder, "2name" for a linked folder
  DIR* dir = opendir(QFile::encodeName(path).constData());
  if (!dir) return;
  int seen = 0;
  while (dirent* d = readdir(dir)) {
    ++seen;
    if (!IsDots(d->d_name)) {
      Entry e;
      if (ReadEntry(dirfd(dir), d->d_name, dateType_, e) && Passes(e))
        items.append(QLatin1Char(!e.isFolder ? '0' : e.link ? '2' : '1') + e.name);
    }
    if (seen % 10 == 0) {
      Yield();
      if (stop_) break;
    }
  }
  closedir(dir);
  // The whole folder is read and closed before sorting, so its events come only after listing.
  // Names that are equal without regard to case fall back to a case-sensitive order.
  std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
    // Files first, then folders (linked or not) by name without regard to case.
    const bool fileA = a.front() == QLatin1Char('0'), fileB = b.front() == QLatin1Char('0');
    if (fileA != fileB) return fileA;
    const int c = QStringView(a).mid(1).compare(QStringView(b).mid(1), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.mid(1) < b.mid(1);
  });
  for (const QString& item : items) {
    QString name = item.mid(1);
    QString where = path;
    if (item.front() == QLatin1Char('0')) {
      ++fileCount_;
      emit FileMatch(name, where);
    } else {
      emit DirMatch(name, where);
      // Linked folders ('2') are reported but never entered, and dirCount_ here counts only the
      // folders this walk enters.
      if (subFolders && item.front() == QLatin1Char('1')) {
        ++dirCount_;
        SortedWalk(path + item.mid(1) + QLatin1Char('/'), subFolders);
      }
    }
    if (stop_) return;
  }
}

void cScanPath::UnsortedWalk(const QString& path, bool subFolders) {
  QQueue<QString> folders;
  folders.enqueue(path);
  qint64 seen = 0;
  while (!folders.isEmpty()) {
    const QString folder = folders.dequeue();
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) continue;  // a folder that cannot be listed is skipped; the walk goes on
    while (dirent* d = readdir(dir)) {
      ++seen;
      if (!IsDots(d->d_name)) {
        Entry e;
        if (ReadEntry(dirfd(dir), d->d_name, dateType_, e) && Passes(e)) {
          QString name = e.name;
          QString where = folder;
          if (e.isFolder) {
            // Symbolic links to folders are reported but not queued; dirCount_ here counts every
            // folder that passes, entered or not.
            if (subFolders && !e.link) folders.enqueue(folder + e.name + QLatin1Char('/'));
            ++dirCount_;
            emit DirMatch(name, where);
          } else {
            ++fileCount_;
            emit FileMatch(name, where);
          }
        }
      }
      // seen runs across all folders, so the yield comes every ten entries of the whole walk; on a
      // stop, the open folder is closed before returning.
      if (seen % 10 == 0) {
        Yield();
        if (stop_) {
          closedir(dir);
          return;
        }
      }
    }
    closedir(dir);
  }
}

}  // namespace library
