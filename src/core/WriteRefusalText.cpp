#include "core/WriteRefusalText.h"

#include <QFileInfo>
#include <sqlite3.h>

#include "core/Conn.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace core {
namespace {

using platform::WriteRefusal;

bool SameFile(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// A write of the file's header, rolled back: the journal is made and the
// write lock taken as any change would, and nothing reaches the file. A
// refusal makes the connection read-only (Connection::RaiseWriteRefused).
void ProbeWrite(platform::db::Connection& connection) {
  try {
    connection.Begin();
    const QVariant version = connection.Scalar(QStringLiteral("PRAGMA user_version"));
    connection.Execute(QStringLiteral("PRAGMA user_version = %1").arg(version.toLongLong()));
  } catch (const platform::BasicError&) {
    // Another failure (a busy file) is the real write's to meet and report.
  }
  try {
    connection.Rollback();
  } catch (const platform::BasicError&) {
  }
}

}  // namespace

WriteRefusal LibraryWriteRefusal(const QString& databaseFile, bool probe) {
  platform::db::Connection& connection = Conn();
  const bool connected = connection.IsOpen() && SameFile(connection.FilePath(), databaseFile);
  if (connected && connection.IsReadOnly()) return connection.WhyReadOnly();
  // The disk or the rights may have changed since the connection opened.
  const WriteRefusal now = platform::fso().WhyCannotWrite(databaseFile);
  if (now != WriteRefusal::None || !connected || !probe) return now;
  // Never inside a caller's transaction: the probe's rollback would undo it.
  if (sqlite3_get_autocommit(connection.Handle())) ProbeWrite(connection);
  return connection.WhyReadOnly();
}

QString CannotWriteReason(WriteRefusal refusal, const QString& file) {
  const QString folder = platform::FileSystem::GetParentFolderName(file);
  switch (refusal) {
    case WriteRefusal::None: return {};
    case WriteRefusal::ReadOnlyDisk:
      return QStringLiteral("ดิสก์ที่เก็บไฟล์ %1 เป็นแบบอ่านได้อย่างเดียว").arg(file);
    case WriteRefusal::ReadOnlyFile: return QStringLiteral("ไฟล์ %1 ถูกตั้งเป็นแบบอ่านอย่างเดียว").arg(file);
    case WriteRefusal::OtherOwnersFile:
      return QStringLiteral("ไฟล์ %1 เป็นของผู้ใช้อื่น (%2) ผู้ใช้นี้ไม่มีสิทธิ์เขียน").arg(file, platform::OwnerOf(file));
    case WriteRefusal::FileNotWritable: return QStringLiteral("ผู้ใช้นี้ไม่มีสิทธิ์เขียนไฟล์ %1").arg(file);
    case WriteRefusal::FolderNotWritable:
      return QStringLiteral("โฟลเดอร์ %1 ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)").arg(folder);
    case WriteRefusal::Refused: return QStringLiteral("ระบบไม่ยอมให้เขียนไฟล์ %1").arg(file);
  }
  return {};
}

QString LibraryRefusalText(const QString& action, WriteRefusal refusal, const QString& databaseFile) {
  return action + QStringLiteral("ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะ") + CannotWriteReason(refusal, databaseFile);
}

}  // namespace core
