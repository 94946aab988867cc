#pragma once
// The fixture library opened directly (no main window), with a source folder
// "cd" and helpers for import rows and the song table.
#include <QRandomGenerator>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "library/clsAlbum.h"
#include "platform/db/Connection.h"

namespace tunora::test {

class ImportTest : public ManagerTest {
 protected:
  void OpenLibrary() {
    MakeLibrary();
    core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  }
  // A new album with its own (existing) folder.
  void AddAlbum(const QString& id, const QString& folder) {
    library::clsAlbum album;
    album.id = id;
    album.nameAlbum = QStringLiteral("อัลบั้ม ") + id;
    album.typeSong = QStringLiteral("General");
    album.groupSong = QStringLiteral("General");
    album.pathFile = folder;
    album.saveData(id);
  }
  QString Source(const QString& name) const { return home->file(QStringLiteral("cd/") + name); }
  QString PutSource(const QString& name, qint64 size, quint32 seed = 7) const {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes) c = static_cast<char>(generator.bounded(256));
    return home->write(QStringLiteral("cd/") + name, bytes);
  }
  // The import row of a source file (cells 1 to 9).
  QStringList Row(const QString& title, const QString& artist, const QString& name, const QString& start = {},
                  const QString& stop = {}) const {
    return {QString(), QString(), title, artist, name, QStringLiteral("0 MB"), Source(name), start, stop};
  }
  // One song's stored values, "|"-joined, "" when there is no such song.
  QString SongRow(const QString& id) const {
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, TimeStart, TimeStop, vote "
                       "FROM song WHERE id = ?1"),
        {id});
    if (rs.AtEnd()) return {};
    QStringList values;
    for (int i = 0; i < 9; ++i) values << rs.Value(i).toString();
    return values.join(QLatin1Char('|'));
  }
};

}  // namespace tunora::test
