#include "manager/transfer/ExportSongSearch.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/modMain.h"

namespace manager {

ExportSongSearch::ExportSongSearch(ExportField field, const QString& text, int codesPerStretch)
    : pattern_(modMain::SL(text, 2)), codesPerStretch_(qMax(1, codesPerStretch)) {
  select_ = QStringLiteral(
      "SELECT Song.id, Song.name, Album.nameAlbum, Song.namesong, Song.sizeFile, Album.pathFile, Song.pathFileTo "
      "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id ");
  // The field's test; the stretch's range follows it.
  switch (field) {
    case ExportField::Title: select_ += QStringLiteral("WHERE Song.name LIKE ?1 "); break;
    case ExportField::Album: select_ += QStringLiteral("WHERE Album.nameAlbum LIKE ?1 "); break;
    case ExportField::Artist: select_ += QStringLiteral("WHERE Song.namesong LIKE ?1 "); break;
    case ExportField::Code: select_ += QStringLiteral("WHERE Song.id LIKE ?1 "); break;
  }
  ReadStretch();
  if (!HasRow()) ReadStretch();  // no song without a code: the first stretch of codes
}

void ExportSongSearch::MoveNext() {
  if (!rows_.AtEnd()) rows_.MoveNext();
  if (rows_.AtEnd() && !done_) ReadStretch();
}

// The songs of the next stretch, in code order: first those without a code
// (they come first in code order), then from the code after the last one
// read up to the code codesPerStretch_ further on the index (every song that
// shares it included); the last stretch has no end.
void ExportSongSearch::ReadStretch() {
  platform::db::Connection& db = core::Conn();
  rows_.Close();
  if (withoutCode_) {
    withoutCode_ = false;
    rows_ = db.Query(select_ + QStringLiteral("AND Song.id IS NULL"), {pattern_});
    return;
  }
  const bool fromStart = lastCode_.isNull();
  const QVariant end =
      fromStart ? db.Scalar(QStringLiteral("SELECT id FROM Song WHERE id IS NOT NULL ORDER BY id LIMIT 1 OFFSET ?1"),
                            {codesPerStretch_ - 1})
                : db.Scalar(QStringLiteral("SELECT id FROM Song WHERE id > ?1 ORDER BY id LIMIT 1 OFFSET ?2"),
                            {lastCode_, codesPerStretch_ - 1});
  QString range = fromStart ? QStringLiteral("AND Song.id IS NOT NULL ") : QStringLiteral("AND Song.id > ?2 ");
  QVariantList params{pattern_};
  if (!fromStart) params << lastCode_;
  if (!end.isNull()) {
    params << end;
    range += QStringLiteral("AND Song.id <= ?%1 ").arg(params.size());
  }
  rows_ = db.Query(select_ + range + QStringLiteral("ORDER BY Song.id"), params);
  done_ = end.isNull();
  lastCode_ = end;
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
