#pragma once
// The demo album a new program folder gets at setup: four short songs made with
// ffmpeg (a picture with the title, music on the left channel, a guide melody
// on the right) in song/<album id>/, registered in the folder's karaoke.mdb
// through clsAlbum and clsSong, so that a newcomer can type a code and sing.
#include <QString>
#include <QStringList>

namespace library::demo {

// The album's name; a folder whose database already holds it is left alone.
QString DemoAlbumName();

// Makes and registers the demo songs in programFolder (whose karaoke.mdb must
// exist). False with the reason in *why when ffmpeg or the database fails.
// songIds, when given, receives the codes of the registered songs.
bool CreateDemoLibrary(const QString& programFolder, QString* why = nullptr, QStringList* songIds = nullptr);

}  // namespace library::demo
