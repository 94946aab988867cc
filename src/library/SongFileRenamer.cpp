#include "library/SongFileRenamer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QVector>
#include <filesystem>
#include <sys/stat.h>

#include "core/BusyLoop.h"
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/WriteRefusalText.h"
#include "library/FieldValues.h"
#include "library/FileNameParts.h"
#include "library/clsSong.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace library {
namespace {

constexpr int kMaxNameBytes = 255;

struct SongFile {
  QString songId;
  QString folder;
  QString fileName;
  QString artist;
  QString title;
};

}  // namespace

QString SafeSongFileName(const QString& artist, const QString& title, const QString& oldName) {
  const QString oldBase = oldName.mid(oldName.lastIndexOf(QLatin1Char('/')) + 1);
  const int dot = oldBase.lastIndexOf(QLatin1Char('.'));
  QString extension = dot > 0 ? CleanFileNamePart(oldBase.mid(dot + 1)) : QString();
  extension.remove(QLatin1Char('.'));
  extension = FitFileNameBytes(extension, 32);
  QString base = CleanFileNamePart(artist + QLatin1Char('-') + title);
  while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);  // never a hidden file
  while (base.endsWith(QLatin1Char('.'))) base.chop(1);            // never "..." before the extension
  const int room = kMaxNameBytes - (extension.isEmpty() ? 0 : extension.toUtf8().size() + 1);
  base = FitFileNameBytes(base, room).trimmed();
  if (base.isEmpty()) base = QStringLiteral("_");
  return extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
}

namespace {

// The number of names a file has (1 when it cannot be told).
int NameCount(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 1;
  return static_cast<int>(info.st_nlink);
}

QString GetName(const QString& path) { return platform::FileSystem::GetFileName(path); }

bool SameFile(const QString& a, const QString& b) {
  std::error_code code;
  return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), code);
}

// How many rows name each file name (as spelled) of each album folder.
class NamesByFolder {
 public:
  void Add(const QString& folder, const QString& name) { ++counts_[folder][name]; }
  void Move(const QString& folder, const QString& from, const QString& to) {
    auto& names = counts_[folder];
    if (--names[from] <= 0) names.remove(from);
    ++names[to];
  }
  bool Named(const QString& folder, const QString& name) const { return counts_.value(folder).value(name) > 0; }
  // Every name of a folder with the number of rows that spell it so.
  QHash<QString, int> In(const QString& folder) const { return counts_.value(folder); }

 private:
  QHash<QString, QHash<QString, int>> counts_;
};

// The rename of one song's file. The file first gets its new name beside the
// old one (a hard link), then the row names it, then the old name goes: a
// kill at any moment leaves the row naming an existing file. Where the file
// system has no hard links, the file is moved and the row follows.
// Returns whether the song now bears the new name; a clash is recorded.
class SongRename {
 public:
  SongRename(clsSong& songs, NamesByFolder& named, RenameOutcome& outcome)
      : songs_(songs), named_(named), outcome_(outcome), fs_(platform::fso()) {}

  // False when a row could not be written (the run stops).
  bool Run(const SongFile& song) {
    const bool plainName = !song.fileName.isEmpty() && !song.fileName.contains(QLatin1Char('/'));
    if (!plainName || song.folder.isEmpty()) return true;
    const QString oldPath = platform::FileSystem::BuildPath(song.folder, song.fileName);
    const QString newName = SafeSongFileName(song.artist, song.title, song.fileName);
    const QString target = platform::FileSystem::BuildPath(song.folder, newName);
    if (!fs_.FileExists(oldPath)) return Resume(song, newName, target);

    const QString source = fs_.Resolve(oldPath);
    const QString onDisk = platform::FileSystem::GetFileName(source);
    if (onDisk == newName) {
      // The file already bears the new name (a run stopped before its row was
      // written): only the row is left to do.
      if (song.fileName == newName) {
        DropStrayNames(song.folder, target);
        return true;
      }
      return WriteRow(song, newName, target);
    }
    const bool caseOnly = newName.compare(onDisk, Qt::CaseInsensitive) == 0;
    // The existence test ignores letter case and so finds the song's own file
    // for a case-only rename; another file may still bear exactly the new name.
    const bool taken = caseOnly ? fs_.ListFiles(song.folder).contains(newName) : fs_.FileExists(target);
    if (taken) {
      // The new name already given to this very file by a run stopped
      // before its row was written is no clash: the row and the old name
      // are what is left to do.
      // So is a file that two rows share and that an earlier row renamed:
      // this row follows it to the same name.
      const QString existing = caseOnly ? target : fs_.Resolve(target);
      if (SameFile(existing, source)) return WriteRow(song, newName, target);
      outcome_.clashes << oldPath;
      return true;
    }
    bool linked = true;
    try {
      fs_.LinkFile(source, target);
    } catch (const platform::BasicError& e) {
      // No hard links here (or a file system that ignores letter case): move,
      // unless another row names the file too; then it keeps its name.
      if (e.number() != platform::err::PermissionDenied && e.number() != platform::err::FileAlreadyExists) throw;
      linked = false;
    }
    if (!linked && RowsOn(song.folder, source) > 1) return true;
    if (!linked) Move(source, target, caseOnly);
    if (!songs_.saveDataPathFile(song.songId, newName)) {
      if (linked)
        fs_.DeleteFile(target, true);  // the row still names the old file
      else
        fs_.MoveFile(target, source);
      return false;
    }
    named_.Move(song.folder, song.fileName, newName);
    // The old name goes only when no other row reaches the file through it.
    if (linked && RowsOn(song.folder, source) == 0) fs_.DeleteFile(source, true);
    ++outcome_.renamed;
    return true;
  }

 private:
  // How many rows reach the file at source through its name: spelled as on
  // disk, or in other letters that the case-insensitive lookup leads to it.
  int RowsOn(const QString& folder, const QString& source) const {
    const QString onDisk = GetName(source);
    int rows = 0;
    const QHash<QString, int> names = named_.In(folder);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
      if (it.key().compare(onDisk, Qt::CaseInsensitive) != 0) continue;
      if (fs_.Resolve(platform::FileSystem::BuildPath(folder, it.key())) == source) rows += it.value();
    }
    return rows;
  }

  void Move(const QString& source, const QString& target, bool caseOnly) {
    if (!caseOnly) {
      fs_.MoveFile(source, target);
      return;
    }
    // Through a free temporary name, so that the file never meets itself.
    const QString step = target + QLatin1String(kStepSuffix);
    fs_.MoveFile(source, step);
    try {
      fs_.MoveFile(step, target);
    } catch (...) {
      fs_.MoveFile(step, source);
      throw;
    }
  }

  // The song's file is gone under its old name: a run was stopped after the
  // move and before the row. The new name (or the case-only step name) holds
  // the file unless another row names it.
  bool Resume(const SongFile& song, const QString& newName, const QString& target) {
    if (newName == song.fileName) return true;
    const QString step = target + QLatin1String(kStepSuffix);
    if (!fs_.ListFiles(song.folder).contains(newName) && fs_.FileExists(step)) {
      fs_.MoveFile(step, target);
    }
    if (!fs_.ListFiles(song.folder).contains(newName) || named_.Named(song.folder, newName)) return true;
    return WriteRow(song, newName, target);
  }

  bool WriteRow(const SongFile& song, const QString& newName, const QString& target) {
    if (!songs_.saveDataPathFile(song.songId, newName)) return false;
    named_.Move(song.folder, song.fileName, newName);
    DropStrayNames(song.folder, target);
    ++outcome_.renamed;
    return true;
  }

  // A run stopped after the row was written leaves the old name beside the
  // new one: the other names of the file that no row names go.
  void DropStrayNames(const QString& folder, const QString& file) {
    if (NameCount(file) < 2) return;
    for (const QString& name : fs_.ListFiles(folder)) {
      const QString path = platform::FileSystem::BuildPath(folder, name);
      if (path != file && !named_.Named(folder, name) && SameFile(path, file)) fs_.DeleteFile(path, true);
    }
  }

  static constexpr const char* kStepSuffix = ".tunora-rename";
  clsSong& songs_;
  NamesByFolder& named_;
  RenameOutcome& outcome_;
  platform::FileSystem& fs_;
};

// Why the album folders where a file would get its new name take none, one
// reason per folder, in Thai. A folder is asked once, at the first song that
// would be renamed there: one whose file is there and whose new name is free.
QStringList FolderRefusals(const QVector<SongFile>& files) {
  auto& fs = platform::fso();
  QSet<QString> asked;
  QStringList refusals;
  for (const SongFile& song : files) {
    if (song.folder.isEmpty() || song.fileName.isEmpty() || song.fileName.contains(QLatin1Char('/')) ||
        asked.contains(song.folder))
      continue;
    const QString newName = SafeSongFileName(song.artist, song.title, song.fileName);
    if (newName == song.fileName) continue;
    const QString oldPath = platform::FileSystem::BuildPath(song.folder, song.fileName);
    const QString target = platform::FileSystem::BuildPath(song.folder, newName);
    if (!fs.FileExists(oldPath) || fs.FileExists(target)) continue;
    asked.insert(song.folder);
    const platform::WriteRefusal refusal = fs.WhyCannotWrite(target);
    // The song's own file names the disk and, through its folder, the folder.
    if (refusal == platform::WriteRefusal::ReadOnlyDisk || refusal == platform::WriteRefusal::FolderNotWritable)
      refusals << core::CannotWriteReason(refusal, oldPath);
  }
  return refusals;
}

}  // namespace

RenameOutcome RenameSongFiles(clsSong& songs, RenameProgress* progress, core::BusyLoop* busy) {
  RenameOutcome outcome;
  const bool ran = core::Guard(QStringLiteral("clsSong"), QStringLiteral("setReplaceFile"), [&] {
    // Every song with its album folder, read in full before any row changes.
    QVector<SongFile> files;
    for (auto rs = core::Conn().Query(QStringLiteral(
             "SELECT Album.pathFile, Song.id AS songID, Song.pathFileTo, Song.name, Song.namesong "
             "FROM Album INNER JOIN Song ON Album.id = Song.idAlbum"));
         !rs.AtEnd(); rs.MoveNext())
      files.append({fields::AsStored(rs.Value(1)), fields::AsStored(rs.Value(0)), fields::AsStored(rs.Value(2)),
                    fields::AsStored(rs.Value(4)), fields::AsStored(rs.Value(3))});
    if (files.isEmpty()) return;
    outcome.anySong = true;
    NamesByFolder named;
    for (const SongFile& song : files) named.Add(song.folder, song.fileName);
    const int total = static_cast<int>(files.size());
    outcome.total = total;
    outcome.refusals = FolderRefusals(files);
    if (!outcome.refusals.isEmpty()) return;
    if (progress) progress->Begin(total);

    SongRename rename(songs, named, outcome);
    for (const SongFile& song : files) {
      if (!busy) {
        QCoreApplication::processEvents();
      } else if (!busy->Yield()) {
        outcome.closed = true;
        break;
      }
      ++outcome.processed;
      if (!rename.Run(song)) {
        outcome.stopped = true;
        break;
      }
      if (progress) progress->Step(outcome.processed, outcome.renamed, total);
    }
  });
  if (!ran) outcome.stopped = true;
  return outcome;
}

}  // namespace library
