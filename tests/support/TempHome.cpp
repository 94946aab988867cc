/*
 * Gives one test a temporary folder and points TUNORA_HOME and TUNORA_REGISTRY at it. The
 * destructor restores the values read before the change. file, write and read work on paths below
 * the folder.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tunora::test {

TempHome::TempHome()
    : dir_(QDir::tempPath() + QStringLiteral("/tunora-home-XXXXXX")),
      oldHome_(qgetenv("TUNORA_HOME")),
      oldRegistry_(qgetenv("TUNORA_REGISTRY")) {
  // The old values are already saved: the initializer list reads them after dir_ is made and
  // before this body runs.
  qputenv("TUNORA_HOME", dir_.path().toLocal8Bit());
  qputenv("TUNORA_REGISTRY", registryFile().toLocal8Bit());
}

TempHome::~TempHome() {
  qputenv("TUNORA_HOME", oldHome_);
  qputenv("TUNORA_REGISTRY", oldRegistry_);
}

QString TempHome::file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

QString TempHome::registryFile() const { return dir_.path() + QStringLiteral("/.registry.ini"); }

QString TempHome::write(const QString& name, const QByteArray& bytes) const {
  const QString path = file(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // The path is returned even when the file could not be opened or written.
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return path;
}

QByteArray TempHome::read(const QString& name) const {
  QFile f(file(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tunora::test
