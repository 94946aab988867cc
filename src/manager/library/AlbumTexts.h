#pragma once
// The texts the main window shows about the current album and the library:
// the album title line of the title frame, the folder part of that line, the
// song count of the totals, and the closing words of a delete whose file
// stayed because another song still plays it.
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

// After a song's delete whose file the user asked to delete too:
// "ลบรายการเสร็จสมบูรณ์ แต่ยังเก็บไฟล์ไว้ เพราะมีเพลงอื่นใช้ไฟล์นี้อยู่".
QString SongDeletedFileKeptText();

// After an album's delete whose files the user asked to delete too, when
// `kept` of them stayed: "การลบเสร็จสมบูรณ์ แต่ยังเก็บไฟล์ไว้ 2 ไฟล์
// เพราะมีเพลงอื่นใช้ไฟล์นั้นอยู่".
QString AlbumDeletedFilesKeptText(int kept);

}  // namespace manager
