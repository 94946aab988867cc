#include "library/SongFileRenamer.h"

#include <QCoreApplication>
#include <QVector>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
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

RenameOutcome RenameSongFiles(clsSong& songs, RenameProgress* progress) {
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
    const int total = static_cast<int>(files.size());
    if (progress) progress->Begin(total);
    auto& fs = platform::fso();

    for (const SongFile& song : files) {
      QCoreApplication::processEvents();
      ++outcome.processed;
      const QString oldPath = platform::FileSystem::BuildPath(song.folder, song.fileName);
      const bool plainName = !song.fileName.isEmpty() && !song.fileName.contains(QLatin1Char('/'));
      if (plainName && !song.folder.isEmpty() && fs.FileExists(oldPath)) {
        const QString newName = SafeSongFileName(song.artist, song.title, song.fileName);
        if (newName != song.fileName) {
          const QString source = fs.Resolve(oldPath);
          const QString target = platform::FileSystem::BuildPath(song.folder, newName);
          const bool caseOnly = newName.compare(song.fileName, Qt::CaseInsensitive) == 0;
          // The existence test ignores letter case and so finds the song's own file
          // for a case-only rename; another file may still bear exactly the new name.
          const bool taken = caseOnly ? fs.ListFiles(song.folder).contains(newName) : fs.FileExists(target);
          if (taken) {
            outcome.clashes << oldPath;
          } else {
            if (caseOnly) {
              // Through a free temporary name, so that the file never meets itself.
              const QString step = target + QStringLiteral(".tunora-rename");
              fs.MoveFile(source, step);
              try {
                fs.MoveFile(step, target);
              } catch (...) {
                fs.MoveFile(step, source);
                throw;
              }
            } else {
              fs.MoveFile(source, target);
            }
            if (!songs.saveDataPathFile(song.songId, newName)) {
              fs.MoveFile(target, source);  // the row still names the old file
              outcome.stopped = true;
              break;
            }
            ++outcome.renamed;
          }
        }
      }
      if (progress) progress->Step(outcome.processed, outcome.renamed, total);
    }
  });
  if (!ran) outcome.stopped = true;
  return outcome;
}

}  // namespace library
