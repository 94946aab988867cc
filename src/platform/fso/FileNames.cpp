// The pure name helpers of the file-system object. Both "/" and "\" count as
// separators, so that names stored by older Windows versions split as well.
#include "platform/fso/Fso.h"

namespace platform {

namespace {

// Returns -1 when neither separator occurs; "a\\b/c" gives 3.
int LastSeparator(const QString& path) {
  return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Stops at one character, so "/" stays "/" while "a//" becomes "a".
QString WithoutTrailingSeparators(QString path) {
  while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) path.chop(1);
  return path;
}

}  // namespace

QString FileSystem::GetFileName(const QString& path) {
  const QString trimmed = WithoutTrailingSeparators(path);
  // The root has no name; "/x/" gives "x".
  if (trimmed == QStringLiteral("/")) return {};
  return trimmed.mid(LastSeparator(trimmed) + 1);
}

QString FileSystem::GetBaseName(const QString& path) {
  const QString name = GetFileName(path);
  // The last dot splits, so "a.tar.gz" has base "a.tar" and extension "gz"; ".profile" has an
  // empty base.
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString FileSystem::GetExtensionName(const QString& path) {
  const QString name = GetFileName(path);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileSystem::GetParentFolderName(const QString& path) {
  const QString trimmed = WithoutTrailingSeparators(path);
  const int slash = LastSeparator(trimmed);
  // A bare name such as "x", or the root, has no parent.
  if (slash < 0 || trimmed.size() <= 1) return {};
  // "/x" gives "/" rather than an empty string.
  if (slash == 0) return trimmed.left(1);
  return trimmed.left(slash);
}

QString FileSystem::BuildPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (name.isEmpty()) return folder;
  const bool folderEnds = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
  const bool nameStarts = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'));
  // One of the doubled separators is dropped: "a/" and "/b" give "a/b".
  if (folderEnds && nameStarts) return folder + name.mid(1);
  if (folderEnds || nameStarts) return folder + name;
  return folder + QLatin1Char('/') + name;
}

}  // namespace platform
