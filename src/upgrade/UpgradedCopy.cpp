#include "upgrade/UpgradedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/Schema.h"
#include "upgrade/SqliteFile.h"

namespace upgrade {

UpgradedCopy::UpgradedCopy(const QString& targetPath) : targetPath_(targetPath) {}

UpgradedCopy::~UpgradedCopy() { Discard(); }

bool UpgradedCopy::Build(const QString& sourcePath) {
  Discard();
  const QFileInfo target(targetPath_);
  if (!target.absoluteDir().exists()) {
    error_ = QStringLiteral("The target folder does not exist.");
    return false;
  }
  // Reserve a unique name beside the target (same file system, so the finished
  // copy can be renamed into place when there is no target yet).
  QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".upgrade-XXXXXX"));
  reserve.setAutoRemove(false);
  if (!reserve.open()) {
    error_ = reserve.errorString();
    return false;
  }
  path_ = reserve.fileName();
  reserve.close();

  SqliteFile source;
  SqliteFile copy;
  if (!source.Open(sourcePath, SqliteFile::Mode::ReadOnly)) {
    error_ = source.error();
    Discard();
    return false;
  }
  if (!copy.Open(path_, SqliteFile::Mode::ReadWrite) || !copy.CopyFrom(source) ||
      !copy.Exec(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
    error_ = copy.error();
    copy.Close();
    Discard();
    return false;
  }
  return true;
}

bool UpgradedCopy::AddMarkColumns() {
  if (path_.isEmpty()) return false;
  SqliteFile copy;
  if (!copy.Open(path_, SqliteFile::Mode::ReadWrite)) {
    error_ = copy.error();
    return false;
  }
  // Both columns in one transaction: a table never ends up with only one.
  bool ok = copy.Exec(QStringLiteral("BEGIN IMMEDIATE"));
  for (const QString& statement : core::schema::AddMarkColumnsStatements()) ok = ok && copy.Exec(statement);
  ok = ok && copy.Exec(QStringLiteral("COMMIT"));
  if (!ok) {
    error_ = copy.error();
    copy.Exec(QStringLiteral("ROLLBACK"));
  }
  return ok;
}

void UpgradedCopy::Discard() {
  if (path_.isEmpty()) return;
  QFile::remove(path_ + QStringLiteral("-journal"));
  QFile::remove(path_);
  path_.clear();
}

}  // namespace upgrade
