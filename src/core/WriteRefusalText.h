#pragma once
// Whether the song library and the settings file can be changed now, and the
// Thai words that tell the user why not, naming the file, folder or disk.
//
// The answer is the system's (platform::FileSystem::WhyCannotWrite: a
// read-only disk, a read-only file, a file of another user, a folder that
// takes no new file), and for the open library also SQLite's, through a
// write that is rolled back at once: what refuses that write refuses every
// other.
#include <QString>

#include "platform/fso/Fso.h"

namespace platform {
class BasicError;
}

namespace core {

// Why the database file cannot be changed; None when it can. The shared
// connection's read-only state when it has the file open and takes no
// writes; else the file system's answer now; else, with probe and the file
// open, SQLite's answer to a write rolled back at once (nothing changes).
platform::WriteRefusal LibraryWriteRefusal(const QString& databaseFile, bool probe = false);

// The reason in Thai, naming what refuses: "ดิสก์ที่เก็บไฟล์ <file>
// เป็นแบบอ่านได้อย่างเดียว", "ไฟล์ <file> เป็นของผู้ใช้อื่น (<owner>)...".
QString CannotWriteReason(platform::WriteRefusal refusal, const QString& file);

// "<action>ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะ<reason>": the box every
// window shows when the library takes no writes.
QString LibraryRefusalText(const QString& action, platform::WriteRefusal refusal, const QString& databaseFile);

// Whether a failure is the disk running out of room: the file layer's 61, or
// SQLite's "database or disk is full".
bool IsDiskFull(const platform::BasicError& error);
bool IsDiskFull(const QString& errorText);
// "ดิสก์ที่เก็บไฟล์ <file> เต็ม ...": the disk-full cause, naming the file.
QString DiskFullReason(const QString& file);

// Whether a failure is another program holding the library past the wait:
// SQLite's busy or locked ("database is locked", "database table is
// locked"), or the lock file another connection holds ("... in use by
// another program").
bool IsInUse(const platform::BasicError& error);
bool IsInUse(const QString& errorText);
// "ไฟล์ <file> กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง".
QString InUseReason(const QString& file);

// "ไม่พบโฟลเดอร์ <folder>": a folder the user chose that is not there.
QString MissingFolderReason(const QString& folder);
// "<path> เป็นไฟล์ ไม่ใช่โฟลเดอร์": a file where a folder was chosen.
QString NotAFolderReason(const QString& path);
// Why path cannot be used as a folder now (MissingFolderReason or
// NotAFolderReason); "" when it is a folder.
QString FolderProblem(const QString& path);

// The cause of a failure met writing file that the user can act on, in Thai
// and naming it: the system refuses the write (what refuses now:
// CannotWriteReason), another program has the file (InUseReason), the disk
// is full (DiskFullReason). "" for any other failure: a program fault.
QString FailureCause(const platform::BasicError& error, const QString& file);

// LibraryRefusalText followed by " ฐานข้อมูลเดิมยังคงอยู่": the box of a
// replacement of the library's content (restore, compaction) that the
// library's file or folder refuses.
QString ReplacementRefusalText(const QString& action, platform::WriteRefusal refusal, const QString& databaseFile);
// The box of a replacement that failed for a cause the user can act on,
// naming it: the file or folder refused a write after all
// (ReplacementRefusalText), else "<action>ไม่สำเร็จ เพราะ<FailureCause>
// ฐานข้อมูลเดิมยังคงอยู่". "" for any other failure (a program fault).
QString ReplacementFailureText(const QString& action, const platform::BasicError& error, const QString& databaseFile);

}  // namespace core
