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

QHash<QString, QString> ExportSongSearch::SourcesOf(const QStringList& songIds) {
  QHash<QString, QString> sources;
  constexpr int kBatch = 500;  // well under SQLite's limit of bound values
  for (int first = 0; first < songIds.size(); first += kBatch) {
    const QStringList batch = songIds.mid(first, kBatch);
    QStringList marks;
    QVariantList params;
    for (const QString& id : batch) {
      params << id.trimmed();
      marks << QStringLiteral("?%1").arg(params.size());
    }
    for (auto rs = core::Conn().Query(
             QStringLiteral("SELECT Song.id, Album.pathFile, Song.pathFileTo FROM Song "
                            "LEFT JOIN Album ON Album.id = Song.idAlbum WHERE Song.id IN (%1)")
                 .arg(marks.join(QLatin1Char(','))),
             params);
         !rs.AtEnd(); rs.MoveNext()) {
      const QString folder = rs.Value(1).toString().trimmed();
      const QString key = rs.Value(0).toString().toLower();
      if (sources.contains(key)) continue;  // the first row of an id, as a lookup by id finds it
      sources.insert(key, folder.isEmpty() ? QString()
                                           : (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) +
                                                 rs.Value(2).toString());
    }
  }
  return sources;
}

}  // namespace manager
