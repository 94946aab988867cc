#pragma once
// Puts a finished upgraded copy in place of the target database, keeping the
// old target first as karaoke_backup/before-upgrade-<date-time>.mdb beside it.
//
// An existing database target is taken through the database layer's
// replacement (exclusive lock), so it fails while any program that keeps to
// the lock has the file open. When no program at all has it open, the copy
// takes the target's name and the old file itself becomes the kept one;
// else the old content is copied out and the new one written into the file
// (SQLite backup API). A target that is no database (damaged, Access/Jet)
// is replaced by a rename under the same lock; a new target is renamed into
// place. Any failure leaves the target as it was.
#include <QDateTime>
#include <QString>

namespace upgrade {

struct ReplacementResult {
  bool ok = false;
  QString backupPath;  // the kept old target, "" when there was none
  QString error;       // what went wrong, for the caller's own use
};

ReplacementResult InstallOverTarget(const QString& upgradedCopy, const QString& target,
                                    const QDateTime& now = QDateTime::currentDateTime());

// The folder that keeps old targets: "karaoke_backup" beside the target.
QString BackupFolderFor(const QString& target);

}  // namespace upgrade
