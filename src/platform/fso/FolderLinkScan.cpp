#include "platform/fso/FolderLinkScan.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"

namespace platform {

bool FolderLinkScan::Read(const QString& path, Folder& folder) {
  if (path.isEmpty()) return false;
  DIR* dir = ::opendir(QFile::encodeName(path).constData());
  if (!dir) return false;
  struct stat info {};
  if (::fstat(::dirfd(dir), &info) != 0) {
    ::closedir(dir);
    return false;
  }
  folder.path = path;
  folder.device = info.st_dev;
  folder.inode = info.st_ino;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    folder.links << QFile::decodeName(e->d_name);
  }
  ::closedir(dir);
  return true;
}

std::vector<FolderLinkScan::Folder> FolderLinkScan::Scan(const QStringList& folders) {
  std::vector<Folder> scanned(std::size_t(folders.size()));
  const std::size_t threads = folders.size() < 64 ? 1 : std::clamp<std::size_t>(UsableCores(), 1, 8);
  std::vector<char> readAsGiven(scanned.size(), 0);
  RunParts(threads, [&](std::size_t part) {
    for (std::size_t k = part; k < scanned.size(); k += threads)
      readAsGiven[k] = Read(folders[qsizetype(k)], scanned[k]) ? 1 : 0;
  });
  // A folder not there as given may be there in other letters. Most such
  // folders are simply gone (albums deleted by hand), side by side in one
  // parent: each parent is read once, not once per folder.
  QHash<QString, QHash<QString, QString>> namesByParent;
  for (std::size_t k = 0; k < scanned.size(); ++k) {
    if (readAsGiven[k]) continue;
    const QString resolved = InOtherLetters(folders[qsizetype(k)], namesByParent);
    if (!resolved.isEmpty() && resolved != folders[qsizetype(k)]) Read(resolved, scanned[k]);
  }
  return scanned;
}

QString FolderLinkScan::InOtherLetters(const QString& folder, QHash<QString, QHash<QString, QString>>& namesByParent) {
  QString trimmed = folder;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
  const QString parent = slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
  // A parent that is itself in other letters (or a relative path) is looked
  // up component by component.
  if (slash < 0 || !QFileInfo(parent).isDir()) return fso().Resolve(folder);
  auto names = namesByParent.find(parent);
  if (names == namesByParent.end()) names = namesByParent.insert(parent, FoldedNames(parent));
  const QString name = names->value(trimmed.mid(slash + 1).toCaseFolded());
  return name.isEmpty() ? QString() : FileSystem::BuildPath(parent, name);
}

QHash<QString, QString> FolderLinkScan::FoldedNames(const QString& folder) {
  // Of several names equal without regard to case, the first in name order,
  // as fso() picks it.
  QHash<QString, QString> names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const QString name = QFile::decodeName(e->d_name);
    QString& first = names[name.toCaseFolded()];
    if (first.isEmpty() || name < first) first = name;
  }
  ::closedir(dir);
  return names;
}

}  // namespace platform
