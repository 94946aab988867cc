#pragma once
// Puts a finished upgraded copy in place of the target database, keeping the
// old target first as karaoke_backup/before-upgrade-<date-time>.mdb beside it.
//
// An existing target is taken through the database layer's replacement
// (exclusive lock), so it fails while any program that keeps to the lock has
// the file open. Its old content is copied out (SQLite's backup API, into a
// hidden file published whole with the target's owner, mode, ACL and
// extended attributes) and the new one written into the file itself under
// SQLite's write lock: a program that ignores the lock file and has the
// target open, or opens it meanwhile, reads the old library or the upgraded
// one and never loses a commit. Only a target that is no database is
// replaced by a new file under its name; a new target is renamed into place.
// Any failure leaves the target as it was.
#include <QDateTime>
#include <QString>

namespace upgrade {

struct ReplacementResult {
  bool ok = false;
  QString backupPath;  // the kept old target, "" when there was none
  QString error;       // what went wrong, for the caller's own use
  long number = 0;     // its run-time number where one was raised (61 a full disk), else 0
};

ReplacementResult InstallOverTarget(const QString& upgradedCopy, const QString& target,
                                    const QDateTime& now = QDateTime::currentDateTime());

// The folder that keeps old targets: "karaoke_backup" beside the target.
QString BackupFolderFor(const QString& target);

}  // namespace upgrade
