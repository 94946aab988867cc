#include "platform/fso/PathCase.h"

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <QFileInfo>

namespace platform::pathcase {

namespace {

bool Exists(const QString& path) {
  // A dangling symbolic link still names an entry.
  QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

QString Join(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

// The entry of a folder whose name equals name without regard to case; the
// first in name order when several do. Read straight from the directory:
// folders of song files hold thousands of entries.
QString FindInFolder(const QString& folder, const QString& name) {
  DIR* dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
  if (!dir) return {};
  QString found;
  while (const dirent* entry = ::readdir(dir)) {
    const QString candidate = QFile::decodeName(entry->d_name);
    if (candidate.size() == name.size() && candidate.compare(name, Qt::CaseInsensitive) == 0 &&
        candidate != QStringLiteral(".") && candidate != QStringLiteral("..") &&
        (found.isEmpty() || candidate < found)) {
      found = candidate;
    }
  }
  ::closedir(dir);
  return found;
}

// name with the case of every letter turned: the spelling that a file system
// that ignores case finds as well, and one that tells case apart does not.
QString FlippedCase(const QString& name) {
  QString flipped = name;
  for (QChar& c : flipped) c = c.isUpper() ? c.toLower() : c.toUpper();
  return flipped;
}

// The entry of folder that name reaches, in the disk's letters; "" when none.
QString EntryAsOnDisk(const QString& folder, const QString& name) {
  const QString exact = Join(folder, name);
  if (!Exists(exact)) return FindInFolder(folder, name);
  // Found as spelt: where the other letters find nothing the disk tells case
  // apart and keeps these; else the listing says which letters it keeps.
  const QString flipped = FlippedCase(name);
  if (flipped == name || !Exists(Join(folder, flipped))) return name;
  DIR* dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
  if (!dir) return name;
  bool spelt = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (QFile::decodeName(entry->d_name) == name) {
      spelt = true;
      break;
    }
  }
  ::closedir(dir);
  if (spelt) return name;
  const QString found = FindInFolder(folder, name);
  return found.isEmpty() ? name : found;
}

}  // namespace

QString AsOnDisk(const QString& path) {
  if (path.isEmpty()) return path;
  const bool absolute = path.startsWith(QLatin1Char('/'));
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const QString onDisk = part == QStringLiteral(".") || part == QStringLiteral("..") ? part : EntryAsOnDisk(current, part);
    if (onDisk.isEmpty()) {
      // Missing from here on: the rest as given.
      for (qsizetype j = i; j < parts.size(); ++j) current = Join(current, parts[j]);
      return current;
    }
    current = Join(current, onDisk);
  }
  return current;
}

QString ResolveExisting(const QString& path) {
  if (path.isEmpty() || Exists(path)) return path;
  const bool absolute = path.startsWith(QLatin1Char('/'));
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  for (const QString& part : parts) {
    const QString exact = Join(current, part);
    if (part == QStringLiteral(".") || part == QStringLiteral("..") || Exists(exact)) {
      current = exact;
      continue;
    }
    const QString found = FindInFolder(current, part);
    if (found.isEmpty()) return path;
    current = Join(current, found);
  }
  return current;
}

QString ResolveForCreate(const QString& path) {
  const QString resolved = ResolveExisting(path);
  if (resolved != path || Exists(path)) return resolved;
  return ResolveParent(path);
}

QString ResolveParent(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return path;
  const QString parent = slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
  return Join(ResolveExisting(parent), trimmed.mid(slash + 1));
}

QString NearestExisting(const QString& path) {
  QString existing = ResolveExisting(path);
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
      existing.clear();
      break;
    }
    existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
  }
  return existing.isEmpty() ? QStringLiteral(".") : existing;
}

}  // namespace platform::pathcase
