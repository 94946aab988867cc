#include "upgrade/TargetReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/db/HotJournal.h"
#include "platform/fso/Fso.h"
#include "upgrade/SqliteFile.h"
#include "upgrade/UpgradedCopy.h"

namespace upgrade {
namespace {

bool IsIntactDatabase(const QString& path) {
  try {
    platform::db::CheckDatabaseFile(path);
    return true;
  } catch (const platform::BasicError&) {
    return false;
  }
}

// Keeps the old target in the backup folder as before-upgrade-<date-time>.mdb
// while the caller holds its lock (a database through SQLite, anything else
// byte for byte).
bool KeepOldTarget(const QString& target, const QDateTime& now, ReplacementResult& result) {
  try {
    result.backupPath =
        platform::db::KeepCopy(target, BackupFolderFor(target), QStringLiteral("before-upgrade-"), now);
    return true;
  } catch (const platform::BasicError& e) {
    result.error = e.text();
    return false;
  }
}

// Where no program has the target open, the upgraded copy takes its name
// and the old file itself is kept under the backup name: nothing is copied
// or journaled. False where that cannot be had (see MoveIntoPlace).
bool MoveOverTarget(platform::db::DatabaseReplacement& replacement, const QString& upgradedCopy,
                    const QDateTime& now, ReplacementResult& result) {
  const QString& target = replacement.DatabaseFile();
  QString keep;
  try {
    keep = platform::db::NewKeptCopyPath(BackupFolderFor(target), QStringLiteral("before-upgrade-"), now);
  } catch (const platform::BasicError&) {
    return false;  // the copying way says why
  }
  if (!replacement.MoveIntoPlace(upgradedCopy, keep)) return false;
  result.backupPath = keep;
  return true;
}

// A run killed between the two names of MoveOverTarget left a kept name that
// is the target itself: no copy of its old content, and one that would
// follow every later change of the library.
void RemoveKeptNamesOfTarget(platform::db::DatabaseReplacement& replacement) {
  const QDir folder(BackupFolderFor(replacement.DatabaseFile()));
  for (const QString& name : folder.entryList({QStringLiteral("before-upgrade-*.mdb")}, QDir::Files)) {
    const QString path = folder.filePath(name);
    if (replacement.IsSameFile(path)) QFile::remove(path);
  }
}

// The copy is written without syncs: before it takes the target's name its
// bytes go to the disk (a crash must never leave a half-written library under
// that name), and its new name after.
bool SyncedRename(const QString& copy, const QString& target, bool overwrite) {
  const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  try {
    platform::fso().SyncFile(fd, target);
  } catch (const platform::BasicError&) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  const bool renamed = overwrite ? std::rename(QFile::encodeName(copy).constData(),
                                               QFile::encodeName(target).constData()) == 0
                                 : QFile::rename(copy, target);  // never over a file that appeared meanwhile
  if (renamed) platform::fso().SyncFolder(QFileInfo(target).absolutePath());
  return renamed;
}

void DropBackup(ReplacementResult& result) {
  if (result.backupPath.isEmpty()) return;
  QFile::remove(result.backupPath);
  result.backupPath.clear();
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
    if (info.exists() && IsIntactDatabase(target)) {
      platform::db::DatabaseReplacement replacement(target);  // raises while the file is in use
      RemoveKeptNamesOfTarget(replacement);
      if (MoveOverTarget(replacement, upgradedCopy, now, result)) {
        result.ok = true;
        return result;
      }
      if (!KeepOldTarget(target, now, result)) return result;
      try {
        replacement.ReplaceWith(upgradedCopy);
      } catch (const platform::BasicError&) {
        DropBackup(result);  // the target kept its content: no second copy of it
        throw;
      }
      result.ok = true;
      return result;
    }
    // No database to write into: a new target, or a file nothing can have open
    // as a database. Still taken under the lock, so no program opens it meanwhile.
    platform::db::DatabaseLock lock;
    if (!lock.LockExclusive(target)) {
      result.error = target + QStringLiteral(" is in use by another program");
      return result;
    }
    if (info.exists()) {
      if (info.isDir()) {
        result.error = target + QStringLiteral(" is a folder");
        return result;
      }
      if (!KeepOldTarget(target, now, result)) return result;
      if (!SyncedRename(upgradedCopy, target, true)) {
        DropBackup(result);
        result.error = QStringLiteral("Cannot replace ") + target;
        return result;
      }
    } else if (!SyncedRename(upgradedCopy, target, false)) {
      result.error = QStringLiteral("Cannot create ") + target;
      return result;
    }
    result.ok = true;
  } catch (const platform::BasicError& e) {
    result.error = e.text();
  }
  return result;
}

}  // namespace upgrade
