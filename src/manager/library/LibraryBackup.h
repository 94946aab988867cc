#pragma once
// The database window's work on the program folder's karaoke.mdb, without the
// window: the dated backup into a chosen folder and the restore from a backup.
//
// The backup copies what the shared connection sees through SQLite's backup
// API (the live file is never byte-copied). The restore accepts only a song
// database other than karaoke.mdb itself, closes the shared connection, takes
// the file for itself (refused while another program has it open), keeps the
// current file as karaoke_backup/before-restore-<yyyyMMdd-HHmmss>.mdb and
// writes the backup's content into it. Whatever happens, karaoke.mdb is either
// the backup's content or unchanged, and the connection is open again.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/fso/Fso.h"

namespace manager {

class LibraryBackup {
 public:
  // The program folder's song database.
  static QString DatabaseFile();
  // "STK_03_07_2009.mdb" for 7 March 2009.
  static QString BackupFileName(const QDate& date);
  // The folder chosen by the user with a separator, then "karaoke_backup".
  static QString BackupFolderOf(const QString& chosenFolder);

  // Backs up into BackupFolderOf(chosenFolder), creating it when missing;
  // returns the backup file. Raises on failure (nothing half-written stays).
  static QString MakeBackup(const QString& chosenFolder, const QDate& date);

  struct RestoreResult {
    bool ok = false;
    QString keptCopy;  // where the replaced database was kept
    QString message;   // why the restore was refused or failed
  };
  // Refused first, with ReadOnlyRefusal("กู้ข้อมูล", ...), when karaoke.mdb
  // takes no writes (core::LibraryWriteRefusal).
  static RestoreResult RestoreFrom(const QString& backupFile, const QDateTime& now);

  // The refusal of an action on a library that takes no writes:
  // "<action>ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะ<reason> ฐานข้อมูลเดิมยังคงอยู่".
  static QString ReadOnlyRefusal(const QString& action, platform::WriteRefusal refusal);
};

}  // namespace manager
