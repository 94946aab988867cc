#pragma once
// The texts the main window shows about the current album and the library:
// the album title line of the title frame, the folder part of that line, and
// the song count of the totals.
#include <QString>

namespace manager {

// "[รหัส id]-[อัลบั้ม name]-[folder]".
QString AlbumTitleText(const QString& albumId, const QString& albumName, const QString& folderText);

// The folder part of the title line from the full path of the album's first
// song: the file's folder when the file exists, else the path unchanged; ""
// when the album has no song.
QString FirstSongFolderText(const QString& firstSongPath);

// The song count formatted "##,###" and " เพลง": "1,234 เพลง", " เพลง" for 0.
QString SongCountText(const QString& countText);

}  // namespace manager
