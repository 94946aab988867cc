// The mount table and the drive part of a path.
#include "platform/fso/MountTable.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include "platform/fso/Fso.h"

namespace platform {

namespace {

QMutex& InjectedLock() {
  static QMutex lock;
  return lock;
}

std::optional<QStringList>& Injected() {
  static std::optional<QStringList> injected;
  return injected;
}

// "\040" and the like: mountinfo writes blanks, tabs, newlines and
// backslashes of a mount point as three octal digits.
QString DecodeOctal(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (int i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out.append(char(code));
        i += 3;
        continue;
      }
    }
    out.append(field[i]);
  }
  return QString::fromUtf8(out);
}

bool IsDriveLetter(const QString& path) {
  return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 128;
}

// "\\server\share" of a network path; "" when the path is none.
QString NetworkShare(const QString& path) {
  if (!path.startsWith(QStringLiteral("\\\\"))) return {};
  const int serverEnd = path.indexOf(QLatin1Char('\\'), 2);
  if (serverEnd <= 2) return {};
  const int shareEnd = path.indexOf(QLatin1Char('\\'), serverEnd + 1);
  const QString share = shareEnd < 0 ? path : path.left(shareEnd);
  return share.size() > serverEnd + 1 ? share : QString();
}

// True when prefix is path itself or a whole-component prefix of it.
bool IsComponentPrefix(const QString& prefix, const QString& path) {
  if (prefix == QStringLiteral("/")) return path.startsWith(QLatin1Char('/'));
  return path == prefix || (path.startsWith(prefix) && path[prefix.size()] == QLatin1Char('/'));
}

// Debian's own mount points directly under /media ("cdrom0", "usb1",
// "floppy"): no user's folder.
bool IsSystemMediaPoint(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^(cdrom|usb|floppy)[0-9]*$"));
  return pattern.match(name).hasMatch();
}

// The folder of a removable disk the path lies in (/media/cdrom0,
// /media/<user>/<label>, /run/media/<user>/<label>, /mnt/<name>), or "".
QString RemovableFolder(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));  // parts[0] is "" (absolute path)
  auto folder = [&](int components) {
    for (int i = 1; i <= components; ++i)
      if (parts[i].isEmpty()) return QString();
    return QStringList(parts.mid(0, components + 1)).join(QLatin1Char('/'));
  };
  if (parts.size() >= 3 && parts[1] == QStringLiteral("media") && IsSystemMediaPoint(parts[2])) return folder(2);
  if (parts.size() >= 4 && parts[1] == QStringLiteral("media")) return folder(3);
  if (parts.size() >= 5 && parts[1] == QStringLiteral("run") && parts[2] == QStringLiteral("media")) return folder(4);
  if (parts.size() >= 3 && parts[1] == QStringLiteral("mnt")) return folder(2);
  return {};
}

// Trailing separators off ("/" stays).
QString WithoutTrailingSeparators(const QString& folder) {
  QString path = folder.trimmed();
  while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) path.chop(1);
  return path;
}

}  // namespace

QStringList MountTable::ParseMountInfo(const QByteArray& text) {
  QStringList points;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5 || fields[4].isEmpty()) continue;
    points << DecodeOctal(fields[4]);
  }
  return points;
}

QStringList MountTable::MountPoints() {
  {
    QMutexLocker locker(&InjectedLock());
    if (Injected()) return *Injected();
  }
  QFile file(QStringLiteral("/proc/self/mountinfo"));
  QStringList points;
  // mountinfo reports a size of 0: read until the end, not by size.
  if (file.open(QIODevice::ReadOnly)) points = ParseMountInfo(file.readAll());
  if (!points.contains(QStringLiteral("/"))) points.prepend(QStringLiteral("/"));
  return points;
}

QString MountTable::TypeOf(const QString& path) {
  QFile file(QStringLiteral("/proc/self/mountinfo"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString point, type;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
    const QString mounted = DecodeOctal(fields[4]);
    // The last of equally long points is the one on top.
    if (IsComponentPrefix(mounted, path) && mounted.size() >= point.size()) {
      point = mounted;
      type = QString::fromLatin1(fields[dash + 1]);
    }
  }
  return type;
}

void MountTable::Inject(std::optional<QStringList> mountPoints) {
  QMutexLocker locker(&InjectedLock());
  Injected() = std::move(mountPoints);
}

QString FileSystem::GetDriveName(const QString& path) {
  if (IsDriveLetter(path)) return path.left(2);
  if (path.startsWith(QStringLiteral("\\\\"))) return NetworkShare(path);
  if (!path.startsWith(QLatin1Char('/'))) return {};
  QString drive = QStringLiteral("/");
  for (const QString& point : MountTable::MountPoints()) {
    if (point.size() > drive.size() && point.startsWith(QLatin1Char('/')) && IsComponentPrefix(point, path))
      drive = point;
  }
  // A mounted disk that covers the path is its drive; the folder of a
  // removable disk that is not mounted is guessed only where nothing but "/"
  // covers the path.
  if (drive != QStringLiteral("/")) return drive;
  const QString removable = RemovableFolder(path);
  return removable.isEmpty() ? drive : removable;
}

bool IsDriveRoot(const QString& folder) {
  const QString path = WithoutTrailingSeparators(folder);
  if (path.isEmpty()) return false;
  if (!path.startsWith(QLatin1Char('/'))) return FileSystem::GetDriveName(path) == path;  // "X:", "\\server\share"
  return path == QStringLiteral("/") || MountTable::MountPoints().contains(path);
}

}  // namespace platform
