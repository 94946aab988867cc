/*
 * Backs up the shared connection's database into a dated file, and restores the program folder's
 * database from a file the user chooses. MakeBackup builds the target from BackupFolderOf and
 * BackupFileName, and opens the connection first when it is closed. RestoreFrom checks the chosen
 * file with SameFile and RefusalOf, then checks the library's write refusal. Only once every check
 * passes does it close the shared connection, replace the file and reconnect. RestoreFrom returns
 * refusals and failures as message text, while MakeBackup raises.
 */
#include "manager/library/LibraryBackup.h"

#include <QFileInfo>
#include <sys/stat.h>

#include "core/Conn.h"
#include "core/Schema.h"
#include "core/WriteRefusalText.h"
#include "core/modMain.h"
#include "core/modMainConnect.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"

namespace manager {
namespace {

// True when both paths name one file (a symbolic or hard link included).
bool SameFile(const QString& a, const QString& b) {
  // stat follows symbolic links, so comparing device and inode compares the files behind the
  // paths; a hard link shares the inode.
  struct stat sa {}, sb {};
  // A path that cannot be stat'ed, such as a missing file, counts as a different file, so the
  // later checks give the refusal.
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Why the file cannot serve as a song database; "" when it can.
QString RefusalOf(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  try {
    platform::db::CheckDatabaseFile(file);
  } catch (const platform::BasicError& e) {
    // Only the words "Access/Jet" in the error text select the older-format message; every other
    // failure of CheckDatabaseFile gets the generic not-a-song-database-or-damaged text.
    if (e.text().contains(QStringLiteral("Access/Jet")))
      return QStringLiteral("ไฟล์ %1 เป็นฐานข้อมูล Access ของโปรแกรมรุ่นเก่า กรุณาแปลงด้วยโปรแกรม DataLift_4To6 ก่อน")
          .arg(name);
    return QStringLiteral("ไฟล์ %1 ไม่ใช่ฐานข้อมูลเพลง หรือไฟล์เสียหาย").arg(name);
  }
  // A file that opens as a database can still lack the song schema, and this is checked only after
  // it opened.
  if (core::schema::FileFormat(file) == core::schema::Format::NotSongDatabase)
    return QStringLiteral("ไฟล์ %1 ไม่ใช่ฐานข้อมูลเพลง").arg(name);
  return {};
}

}  // namespace

QString LibraryBackup::DatabaseFile() {
  // In the letters the disk keeps: a restore leaves the library its name.
  return platform::pathcase::AsOnDisk(
      platform::FileSystem::BuildPath(platform::ProgramFolder(), QStringLiteral("Karaoke.mdb")));
}

QString LibraryBackup::BackupFileName(const QDate& date) {
  return QStringLiteral("STK_") + date.toString(QStringLiteral("MM_dd_yyyy")) + QStringLiteral(".mdb");
}

QString LibraryBackup::BackupFolderOf(const QString& chosenFolder) {
  // For example " /data " becomes "/data/karaoke_backup"; a trailing '/' is not doubled, and only
  // '/' is looked for.
  QString folder = chosenFolder.trimmed();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("karaoke_backup");
}

QString LibraryBackup::MakeBackup(const QString& chosenFolder, const QDate& date) {
  auto& fs = platform::fso();
  const QString folder = BackupFolderOf(chosenFolder);
  if (!fs.FolderExists(folder)) fs.CreateFolder(folder);
  // Checked before any copy, so a read-only folder is raised as permission denied with the folder
  // named.
  if (fs.IsReadOnly(folder))
    platform::Raise(platform::err::PermissionDenied,
                    platform::DefaultDescription(platform::err::PermissionDenied) + QStringLiteral(": ") + folder);
  const QString file = folder + QLatin1Char('/') + BackupFileName(date);
  // The hidden files of backups killed earlier (of any date).
  platform::db::RemoveCopyLeftovers(folder, QStringLiteral("STK_"));
  // The backup reads through the shared connection, so it must be open.
  if (!core::Conn().IsOpen()) modMain::ConnectData();
  platform::db::BackupTo(core::Conn(), file);
  return file;
}

QString LibraryBackup::ReadOnlyRefusal(const QString& action, platform::WriteRefusal refusal) {
  return core::ReplacementRefusalText(action, refusal, DatabaseFile());
}

LibraryBackup::RestoreResult LibraryBackup::RestoreFrom(const QString& backupFile, const QDateTime& now) {
  RestoreResult result;
  const QString database = DatabaseFile();
  // Checked first, so choosing the live file, even through a link, is refused before that file is
  // opened for checking.
  if (SameFile(backupFile, database)) {
    result.message = QStringLiteral("ไฟล์ที่เลือกคือฐานข้อมูลที่ใช้งานอยู่ (Karaoke.mdb) ไม่สามารถกู้ข้อมูลจากไฟล์นี้ได้");
    return result;
  }
  result.message = RefusalOf(backupFile);
  if (!result.message.isEmpty()) return result;
  // The write refusal is checked while the connection is still open, so a refusal leaves the
  // connection as it was.
  const platform::WriteRefusal refusal = core::LibraryWriteRefusal(database);
  if (refusal != platform::WriteRefusal::None) {
    result.message = ReadOnlyRefusal(QStringLiteral("กู้ข้อมูล"), refusal);
    return result;
  }

  // ConnectAgain below reopens the connection both after a replacement and after a caught failure.
  core::Conn().Close();
  try {
    platform::db::DatabaseReplacement replacement(database);
    // RefusalOf has already checked the source above. The current file is kept in karaoke_backup
    // beside the database, named with the prefix before-restore- and the time now.
    result.keptCopy = replacement.ReplaceKeeping(
        backupFile, platform::db::DatabaseReplacement::Source::Unchecked,
        QFileInfo(database).absolutePath() + QStringLiteral("/karaoke_backup"),
        QStringLiteral("before-restore-"), now);
    result.ok = true;
  } catch (const platform::BasicError& e) {
    // A cause the user can act on is named; anything else is said as it is.
    result.message = core::ReplacementFailureText(QStringLiteral("กู้ข้อมูล"), e, database);
    // When ReplacementFailureText names no cause, the generic failure text is followed by the
    // error's own text on a new line.
    if (result.message.isEmpty())
      result.message = QStringLiteral("การกู้ข้อมูลไม่สำเร็จ ฐานข้อมูลเดิมยังคงอยู่\r") + e.text();
  }
  modMain::ConnectAgain(database);
  return result;
}

}  // namespace manager
