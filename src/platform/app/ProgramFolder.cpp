/*
 * Chooses the shared program folder in order of precedence: first an override set by
 * SetProgramFolderOverride, then TUNORA_HOME, then the executable's folder when it is writable,
 * and last a tunora folder under the XDG data home, which mkpath creates on each call that reaches
 * it.
 */
#include "platform/app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace platform {
namespace {
QString& Override() {
  static QString value;
  return value;
}

QString Clean(const QString& path) {
  QString p = QDir::cleanPath(path);
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  return p;
}

QString ExecutableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Before a QCoreApplication exists, the folder comes from the /proc/self/exe link, and it is
  // empty when that link is absent.
  QFileInfo exe(QStringLiteral("/proc/self/exe"));
  return exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath() : QString();
}
}  // namespace

void SetProgramFolderOverride(const QString& folder) { Override() = folder; }

QString ProgramFolder() {
  if (!Override().isEmpty()) return Clean(Override());
  const QByteArray home = qgetenv("TUNORA_HOME");
  if (!home.isEmpty()) return Clean(QString::fromLocal8Bit(home));
  const QString exeDir = ExecutableFolder();
  if (!exeDir.isEmpty() && ::access(QFile::encodeName(exeDir).constData(), W_OK) == 0) return Clean(exeDir);
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  const QString folder = Clean(data + QStringLiteral("/tunora"));
  QDir().mkpath(folder);
  return folder;
}

}  // namespace platform
