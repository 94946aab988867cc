#include "core/WriteRefusalText.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/Conn.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace core {
namespace {

using platform::WriteRefusal;

bool SameFile(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

}  // namespace

WriteRefusal LibraryWriteRefusal(const QString& databaseFile, bool probe) {
  platform::db::Connection& connection = Conn();
  const bool connected = connection.IsOpen() && SameFile(connection.FilePath(), databaseFile);
  if (connected && connection.IsReadOnly()) return connection.WhyReadOnly();
  // The disk or the rights may have changed since the connection opened.
  const WriteRefusal now = platform::fso().WhyCannotWrite(databaseFile);
  if (now != WriteRefusal::None || !connected || !probe) return now;
  return connection.ProbeWrite();
}

QString CannotWriteReason(WriteRefusal refusal, const QString& file) {
  switch (refusal) {
    case WriteRefusal::None: return {};
    case WriteRefusal::ReadOnlyDisk:
      return QStringLiteral("ดิสก์ที่เก็บไฟล์ %1 เป็นแบบอ่านได้อย่างเดียว").arg(file);
    case WriteRefusal::ReadOnlyFile: return QStringLiteral("ไฟล์ %1 ถูกตั้งเป็นแบบอ่านอย่างเดียว").arg(file);
    case WriteRefusal::OtherOwnersFile:
      return QStringLiteral("ไฟล์ %1 เป็นของผู้ใช้อื่น (%2) ผู้ใช้นี้ไม่มีสิทธิ์เขียน").arg(file, platform::OwnerOf(file));
    case WriteRefusal::FileNotWritable: return QStringLiteral("ผู้ใช้นี้ไม่มีสิทธิ์เขียนไฟล์ %1").arg(file);
    case WriteRefusal::FolderNotWritable:
      // The folder of the file a link leads to: the files beside it go there.
      return QStringLiteral("โฟลเดอร์ %1 ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)")
          .arg(platform::FileSystem::GetParentFolderName(platform::WrittenFile(file)));
    case WriteRefusal::Refused: return QStringLiteral("ระบบไม่ยอมให้เขียนไฟล์ %1").arg(file);
  }
  return {};
}

QString LibraryRefusalText(const QString& action, WriteRefusal refusal, const QString& databaseFile) {
  return action + QStringLiteral("ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะ") + CannotWriteReason(refusal, databaseFile);
}

bool IsDiskFull(const QString& errorText) {
  return errorText.contains(QStringLiteral("database or disk is full"), Qt::CaseInsensitive);
}

bool IsDiskFull(const platform::BasicError& error) {
  return error.number() == platform::err::DiskFull || IsDiskFull(error.description());
}

QString DiskFullReason(const QString& file) {
  return QStringLiteral("ดิสก์ที่เก็บไฟล์ %1 เต็ม (เนื้อที่ว่างไม่พอ)").arg(file);
}

bool IsInUse(const QString& errorText) {
  // Our lock file held ("... in use by another program"), or SQLite's words
  // for its busy and locked results: "database is locked", "database table
  // is locked", "database schema is locked".
  static const QRegularExpression sqliteLocked(QStringLiteral("database (table |schema )?is locked"));
  return errorText.contains(QStringLiteral("in use by another program")) || errorText.contains(sqliteLocked);
}

bool IsInUse(const platform::BasicError& error) { return IsInUse(error.description()); }

QString InUseReason(const QString& file) {
  return QStringLiteral("ไฟล์ %1 กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง").arg(file);
}

QString MissingFolderReason(const QString& folder) { return QStringLiteral("ไม่พบโฟลเดอร์ %1").arg(folder); }

QString NotAFolderReason(const QString& path) { return QStringLiteral("%1 เป็นไฟล์ ไม่ใช่โฟลเดอร์").arg(path); }

QString FolderProblem(const QString& path) {
  auto& fs = platform::fso();
  if (fs.FolderExists(path)) return {};
  return fs.FileExists(path) ? NotAFolderReason(path) : MissingFolderReason(path);
}

QString FailureCause(const platform::BasicError& error, const QString& file) {
  // A refusal of the system: its 70 (a read-only disk included), or SQLite's
  // "attempt to write a readonly database". The disk or the rights may have
  // changed since the work began: what refuses now is named.
  const bool refused = error.number() == platform::err::PermissionDenied ||
                       error.description().contains(QStringLiteral("readonly database"));
  if (refused) {
    const WriteRefusal now = platform::fso().WhyCannotWrite(file);
    if (now != WriteRefusal::None) return CannotWriteReason(now, file);
  }
  if (IsInUse(error)) return InUseReason(file);
  if (IsDiskFull(error)) return DiskFullReason(file);
  if (refused && error.number() != platform::err::PermissionDenied)
    return CannotWriteReason(WriteRefusal::Refused, file);
  return {};
}

QString ReplacementRefusalText(const QString& action, WriteRefusal refusal, const QString& databaseFile) {
  return LibraryRefusalText(action, refusal, databaseFile) + QStringLiteral(" ฐานข้อมูลเดิมยังคงอยู่");
}

QString ReplacementFailureText(const QString& action, const platform::BasicError& error, const QString& databaseFile) {
  // The disk or the rights may have changed since the replacement began.
  const WriteRefusal late = platform::fso().WhyCannotWrite(databaseFile);
  if (error.number() == platform::err::PermissionDenied && late != WriteRefusal::None)
    return ReplacementRefusalText(action, late, databaseFile);
  const QString cause = FailureCause(error, databaseFile);
  if (cause.isEmpty()) return {};
  return action + QStringLiteral("ไม่สำเร็จ เพราะ") + cause + QStringLiteral(" ฐานข้อมูลเดิมยังคงอยู่");
}

}  // namespace core
