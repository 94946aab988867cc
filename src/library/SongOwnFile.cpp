#include "library/SongOwnFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QVector>
#include <sys/stat.h>
#include <algorithm>

#include "core/Conn.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace library {

bool IsPlainFileName(const QString& name) {
  const QString trimmed = name.trimmed();
  return !trimmed.isEmpty() && trimmed != QStringLiteral("-") && trimmed != QStringLiteral(".") &&
         trimmed != QStringLiteral("..") && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString SongOwnFile(const QString& songId) {
  auto rs = core::Conn().Query(
      QStringLiteral("SELECT Album.pathFile, Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                     "WHERE Song.id = ?1 COLLATE NOCASE"),
      {songId});
  if (rs.AtEnd() || rs.IsNull(0) || rs.IsNull(1)) return {};
  const QString folder = rs.Value(0).toString().trimmed();
  const QString name = rs.Value(1).toString();
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || QDir::cleanPath(folder) == QStringLiteral("/") ||
      !IsPlainFileName(name) || !platform::fso().FolderExists(folder))
    return {};
  return platform::FileSystem::BuildPath(folder, name);
}

namespace {

// The file a path leads to on the disk (its folders looked up as the
// programs look them up); unknown when it cannot be told.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool SameAs(const FileIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

FileIdentity IdentityOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(platform::fso().Resolve(path)).constData(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino};
}

// The rows whose file name is one of a batch of names, without regard to
// (ASCII) letter case. The statement always binds the same number of values,
// so one prepared statement serves every batch.
constexpr int kNamesPerQuery = 100;

QString RowsNamingQuery() {
  QString sql = QStringLiteral(
      "SELECT Album.pathFile, Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
      "WHERE Song.pathFileTo COLLATE NOCASE IN (");
  for (int i = 1; i <= kNamesPerQuery; ++i)
    sql += (i > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i);
  return sql + QLatin1Char(')');
}

}  // namespace

QStringList FilesNoSongNames(const QStringList& files) {
  // A row can name one of the files only under the file's own name (in
  // other letters at most): only those rows are looked at.
  QHash<QString, QVector<int>> filesByName;
  for (int i = 0; i < files.size(); ++i)
    filesByName[platform::FileSystem::GetFileName(files[i]).toCaseFolded()] << i;
  QVector<bool> named(files.size(), false);
  QVector<bool> identityRead(files.size(), false);
  QVector<FileIdentity> identities(files.size());
  const QString sql = RowsNamingQuery();
  const QStringList names = filesByName.keys();
  for (int first = 0; first < names.size(); first += kNamesPerQuery) {
    QVariantList values;
    for (int i = 0; i < kNamesPerQuery; ++i) values << names.value(std::min<qsizetype>(first + i, names.size() - 1));
    auto rs = core::Conn().Query(sql, values);
    for (; !rs.AtEnd(); rs.MoveNext()) {
      if (rs.IsNull(0) || rs.IsNull(1)) continue;
      const QString folder = rs.Value(0).toString().trimmed();
      const QString name = rs.Value(1).toString();
      if (folder.isEmpty() || !IsPlainFileName(name)) continue;
      const QString path = platform::FileSystem::BuildPath(folder, name);
      FileIdentity rowFile;
      bool rowFileRead = false;
      for (const int i : filesByName.value(name.toCaseFolded())) {
        if (named[i]) continue;
        if (QDir::cleanPath(path) == QDir::cleanPath(files[i])) {
          named[i] = true;
          continue;
        }
        if (!identityRead[i]) {
          identities[i] = IdentityOf(files[i]);
          identityRead[i] = true;
        }
        if (!identities[i].known) continue;
        if (!rowFileRead) {
          rowFile = IdentityOf(path);
          rowFileRead = true;
        }
        named[i] = rowFile.SameAs(identities[i]);
      }
    }
  }
  QStringList unnamed;
  for (int i = 0; i < files.size(); ++i)
    if (!named[i]) unnamed << files[i];
  return unnamed;
}

}  // namespace library
