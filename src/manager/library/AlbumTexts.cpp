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
  if (platform::fso().FileExists(firstSongPath)) return platform::FileSystem::GetParentFolderName(firstSongPath);
  return firstSongPath;
}

QString SongCountText(const QString& countText) {
  return platform::basic::Format(platform::basic::Val(countText), QStringLiteral("##,###")) + QStringLiteral(" เพลง");
}

}  // namespace manager
