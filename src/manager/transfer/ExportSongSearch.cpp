#include "manager/transfer/ExportSongSearch.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/modMain.h"

namespace manager {

platform::db::Recordset ExportSongSearch::Open(ExportField field, const QString& text) {
  QString sql = QStringLiteral(
      "SELECT Song.id, Song.name, Album.nameAlbum, Song.namesong, Song.sizeFile, Album.pathFile, Song.pathFileTo "
      "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id ");
  QVariantList params;
  const QString pattern = modMain::SL(text, 2);
  switch (field) {
    case ExportField::Title: sql += QStringLiteral("WHERE Song.name LIKE ?1 "); break;
    case ExportField::Album: sql += QStringLiteral("WHERE Album.nameAlbum LIKE ?1 "); break;
    case ExportField::Artist: sql += QStringLiteral("WHERE Song.namesong LIKE ?1 "); break;
    case ExportField::Code: sql += QStringLiteral("WHERE Song.id LIKE ?1 "); break;
  }
  params << pattern;
  return core::Conn().Query(sql + QStringLiteral("ORDER BY Song.id"), params);
}

QString ExportSongSearch::GetPath(const QString& songId) {
  QString folder;
  core::Guard(QStringLiteral("frmExportMusic"), QStringLiteral("GetPath"), [&] {
    const QVariant stored = core::Conn().Scalar(
        QStringLiteral("SELECT Album.pathFile FROM Album INNER JOIN Song ON Album.id = Song.idAlbum "
                       "WHERE Song.id = ?1"),
        {songId.trimmed()});
    const QString path = stored.toString().trimmed();
    if (path.isEmpty()) return;
    folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
  });
  return folder;
}

}  // namespace manager
