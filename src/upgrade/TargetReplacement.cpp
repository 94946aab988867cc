#include "upgrade/TargetReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/db/HotJournal.h"
#include "platform/fso/Fso.h"
#include "upgrade/SqliteFile.h"
#include "upgrade/UpgradedCopy.h"

namespace upgrade {
namespace {

// The copy is written without syncs: before it takes the target's name its
// bytes go to the disk (a crash must never leave a half-written library under
// that name), and its new name after. Never over a file that appeared
// meanwhile.
bool SyncedRename(const QString& copy, const QString& target) {
  const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  try {
    platform::fso().SyncFile(fd, target);
  } catch (const platform::BasicError&) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  const bool renamed = QFile::rename(copy, target);
  if (renamed) platform::fso().SyncFolder(QFileInfo(target).absolutePath());
  return renamed;
}

}  // namespace

QString BackupFolderFor(const QString& target) {
  return QFileInfo(target).absolutePath() + QStringLiteral("/karaoke_backup");
}

ReplacementResult InstallOverTarget(const QString& upgradedCopy, const QString& target, const QDateTime& now) {
  ReplacementResult result;
  const QFileInfo info(target);
  try {
    {
      // Under the target's exclusive lock: a write into it that was killed
      // half-way is rolled back (only a read-write handle can), so that the
      // target reads as its last whole content; and the copies of killed runs go.
      platform::db::DatabaseLock lock;
      if (lock.LockExclusive(target)) {
        if (info.isFile()) platform::db::RollBackInterruptedWrite(target);
        UpgradedCopy::RemoveLeftovers(target);
      }
    }
    if (info.isFile()) {
      // An existing file, database or not, goes through the database layer:
      // its content is replaced where it is, under SQLite's own locks.
      platform::db::DatabaseReplacement replacement(target);  // raises while the file is in use
      result.backupPath = replacement.ReplaceKeeping(upgradedCopy, platform::db::DatabaseReplacement::Source::Built,
                                                     BackupFolderFor(target), QStringLiteral("before-upgrade-"), now);
      result.ok = true;
      return result;
    }
    if (info.exists()) {
      result.error = target + QStringLiteral(" is a folder");
      return result;
    }
    // A new target, taken under the lock, so no program opens it meanwhile.
    platform::db::DatabaseLock lock;
    if (!lock.LockExclusive(target)) {
      result.error = target + QStringLiteral(" is in use by another program");
      return result;
    }
    if (!SyncedRename(upgradedCopy, target)) {
      result.error = QStringLiteral("Cannot create ") + target;
      return result;
    }
    result.ok = true;
  } catch (const platform::BasicError& e) {
    result.error = e.text();
    result.number = e.number();
  }
  return result;
}

}  // namespace upgrade
