/*
 * Lists a source folder's importable files for the import window and derives each row's cells.
 * ReadImportFolder takes the matching names through the file-system layer, then scans the raw
 * directory for names whose bytes are not valid UTF-8. simBlo and SplitFileName turn a separator
 * label and a file name into title and artist, and ImportRowCells adds the size text and full
 * path. RegisteredPaths loads, once per listing, the case-folded paths of songs already stored for
 * the folder, so each listed file is tested by one set lookup.
 */
#include "manager/transfer/ImportListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/Conn.h"
#include "library/FieldValues.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace manager::transfer {

namespace {

// Folder and name joined with exactly one "/".
QString Joined(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Paths compare as case-folded text, so a stored path in one letter case matches a listed file in
// another.
QString Key(const QString& path) { return path.toCaseFolded(); }

}  // namespace

QStringList ImportFilePatterns() {
  return {QStringLiteral("*.dat"), QStringLiteral("*.3pg"), QStringLiteral("*.avi"), QStringLiteral("*.wmp"),
          QStringLiteral("*.mp4"), QStringLiteral("*.rm"),  QStringLiteral("*.ram"), QStringLiteral("*.mpg"),
          QStringLiteral("*.mp3"), QStringLiteral("*.wmv"), QStringLiteral("*.wav")};
}

FolderNames ReadImportFolder(const QString& folder) {
  FolderNames result;
  auto& fs = platform::fso();
  // The layer's listing holds the names it can represent; the raw scan below collects the rest.
  result.names = fs.ListFiles(folder, ImportFilePatterns());
  // Names whose bytes are not UTF-8 cannot be opened by any text, and the
  // folder listing leaves them out: find them among the raw names.
  const QByteArray raw = QFile::encodeName(fs.Resolve(folder));
  // When the raw folder cannot be opened, skipped stays empty and only the listing above is
  // returned.
  if (DIR* dir = ::opendir(raw.constData())) {
    const QStringList patterns = ImportFilePatterns();
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      // Names starting with a dot, "." and ".." among them, are never reported.
      if (name.startsWith('.')) continue;
      const QString decoded = QString::fromUtf8(name);
      // A name that survives decoding and re-encoding unchanged is valid UTF-8 and was listed
      // above; only names that change, such as one holding a lone 0xFF byte, go on.
      if (decoded.toUtf8() == name) continue;
      const bool matches = std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        // mid(1) drops the leading "*", so "*.mp3" becomes a case-insensitive test for the suffix
        // ".mp3".
        return decoded.endsWith(pattern.mid(1), Qt::CaseInsensitive);
      });
      struct stat info {};
      // stat uses the raw bytes; only regular files are kept, recorded under their decoded text.
      if (matches && ::stat((raw + '/' + name).constData(), &info) == 0 && S_ISREG(info.st_mode))
        result.skipped << decoded;
    }
    ::closedir(dir);
  }
  // Sorted without letter case, like the listed names.
  result.skipped.sort(Qt::CaseInsensitive);
  return result;
}

QString simBlo(const QString& label) {
  if (label == QStringLiteral("ขีด (-)")) return QStringLiteral("-");
  if (label == QStringLiteral("ขีดล่าง (_)")) return QStringLiteral("_");
  if (label == QStringLiteral("อัฒภาค (;)")) return QStringLiteral(";");
  if (label == QStringLiteral("จุลภาค (,)")) return QStringLiteral(",");
  if (label == QStringLiteral("จุด(.)")) return QStringLiteral(".");
  if (label == QStringLiteral("ช่องว่าง")) return QStringLiteral(" ");
  // Any other label, such as a typed "|", is the separator as it stands.
  return label;
}

SplitName SplitFileName(const QString& fileName, const QString& separator, int order) {
  const QString base = platform::FileSystem::GetBaseName(fileName);
  // The search starts at the separator's own length (counted from 1), so a
  // separator standing at the very start of a longer one's reach is missed.
  const qsizetype found =
      separator.isEmpty() ? -1 : base.indexOf(separator, qMax<qsizetype>(0, separator.size() - 1), Qt::CaseInsensitive);
  // With an empty separator or none found, title and artist are both the whole base name.
  QString first = base;
  QString second = base;
  // With "-": base "Song-Singer" finds index 4, giving first "Song" and second "Singer"; order 0
  // makes "Song" the title.
  if (found >= 0) {
    first = base.left(found);
    second = base.mid(found + separator.size());
  }
  return order == 0 ? SplitName{first, second} : SplitName{second, first};
}

// Integer division rounds down: 1572864 bytes give "1 MB".
QString ImportSizeText(qint64 bytes) { return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB"); }

QStringList ImportRowCells(const QString& folderWithSlash, const QString& fileName, const SplitName& names) {
  const QString path = folderWithSlash + fileName;
  QString size;
  try {
    size = ImportSizeText(platform::fso().FileSize(path));
  } catch (const platform::BasicError&) {
    // Gone since the folder was read: listed without a size.
  }
  // Seven cells with the full path last; the path is folderWithSlash plus the name, so
  // folderWithSlash must already end in "/".
  return {QString(), QString(), names.title, names.artist, fileName, size, path};
}

void RegisteredPaths::Load(const QString& folder) {
  // Each Load replaces the previous set.
  paths_.clear();
  QString bare = folder;
  while (bare.size() > 1 && bare.endsWith(QLatin1Char('/'))) bare.chop(1);
  // Both spellings are queried because a stored album folder may carry a trailing slash or not:
  // "/music//" is asked as "/music" and "/music/", while "/" stays "/".
  const QString withSlash = bare.endsWith(QLatin1Char('/')) ? bare : bare + QLatin1Char('/');
  auto rs = core::Conn().Query(
      QStringLiteral("SELECT a.pathFile, s.pathFileTo FROM album a INNER JOIN song s ON a.id = s.idAlbum "
                     "WHERE a.pathFile = ?1 COLLATE NOCASE OR a.pathFile = ?2 COLLATE NOCASE"),
      {bare, withSlash});
  // Each song's path is its album folder joined to pathFileTo, then case-folded like
  // IsRegistered's argument.
  for (; !rs.AtEnd(); rs.MoveNext())
    paths_.insert(Key(Joined(library::fields::AsStored(rs.Value(0)), library::fields::AsStored(rs.Value(1)))));
}

bool RegisteredPaths::IsRegistered(const QString& fullPath) const { return paths_.contains(Key(fullPath)); }

}  // namespace manager::transfer
