/*
 * Builds the display texts the main window shows for an album, its song count and the outcome of a
 * delete. FirstSongFolderText is the only function that consults the file system; the others only
 * join and format text.
 */
#include "manager/library/AlbumTexts.h"

#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"

namespace manager {

QString AlbumTitleText(const QString& albumId, const QString& albumName, const QString& folderText) {
  return QStringLiteral("[รหัส ") + albumId + QStringLiteral("]-[อัลบั้ม ") + albumName + QStringLiteral("]-[") +
         folderText + QStringLiteral("]");
}

QString FirstSongFolderText(const QString& firstSongPath) {
  if (firstSongPath.isEmpty()) return {};
  // A missing file keeps its full path, so the title line still shows where the file was expected.
  if (platform::fso().FileExists(firstSongPath)) return platform::FileSystem::GetParentFolderName(firstSongPath);
  return firstSongPath;
}

QString SongCountText(const QString& countText) {
  return platform::basic::Format(platform::basic::Val(countText), QStringLiteral("##,###")) + QStringLiteral(" เพลง");
}

QString SongDeletedFileKeptText() {
  return QStringLiteral("ลบรายการเสร็จสมบูรณ์ แต่ยังเก็บไฟล์ไว้ เพราะมีเพลงอื่นใช้ไฟล์นี้อยู่");
}

QString AlbumDeletedFilesKeptText(int kept) {
  // The number of kept files is placed between the two fixed parts of the message.
  return QStringLiteral("การลบเสร็จสมบูรณ์ แต่ยังเก็บไฟล์ไว้ ") + QString::number(kept) +
         QStringLiteral(" ไฟล์ เพราะมีเพลงอื่นใช้ไฟล์นั้นอยู่");
}

}  // namespace manager
