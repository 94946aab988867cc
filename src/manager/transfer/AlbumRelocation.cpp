/*
 * Reads the album table for the relocation dialog: distinct label and genre lists, the albums a
 * label and genre filter selects, and the update of one album's folder. Each query runs inside
 * Guard, so a database failure gives an empty, partial or false result instead of an exception.
 */
#include "manager/transfer/AlbumRelocation.h"

#include "core/BusyLoop.h"
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "platform/db/Connection.h"

namespace manager {

namespace {
const QString kObject = QStringLiteral("frmAlbumChangDrive");

// Empty text and "ทั้งหมด" both mean no narrowing.
bool IsFilter(const QString& value) { return !value.isEmpty() && value != AllValuesText(); }

QStringList DistinctValues(const QString& procedure, const QString& sql, const QVariantList& params,
                           core::BusyLoop& busy) {
  QStringList values{AllValuesText()};
  // The scope keeps the busy loop marked active while the rows are read.
  core::BusyLoop::Scope filling(busy);
  core::Guard(kObject, procedure, [&] {
    for (auto rs = core::Conn().Query(sql, params); !rs.AtEnd(); rs.MoveNext()) {
      const QVariant value = rs.Value(0);
      // Null and whitespace-only values are skipped, so the list holds "ทั้งหมด" and real names
      // only.
      if (!value.isNull() && !value.toString().trimmed().isEmpty()) values << value.toString();
      // When Yield returns false the read stops and the values gathered so far are returned.
      if (!busy.Yield()) break;
    }
  });
  return values;
}
}  // namespace

QString AllValuesText() { return QStringLiteral("ทั้งหมด"); }

// Example: stored "D:\Music\Pop", drive "D:", chosen "E:/Lib" gives rest "\Music\Pop", then
// "Music\Pop", then "Music/Pop", and the result "E:/Lib/Music/Pop". An empty chosen folder returns
// the rest alone.
QString RelocatedFolder(const QString& storedFolder, const QString& driveOfStored, const QString& chosenFolder) {
  QString rest = storedFolder.mid(driveOfStored.size());
  if (rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\'))) rest.remove(0, 1);
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString folder = chosenFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + rest;
}

QStringList AlbumRelocation::GetDataGroupSong(core::BusyLoop& busy) {
  return DistinctValues(QStringLiteral("GetDataGroupSong"),
                        QStringLiteral("SELECT DISTINCT groupSong FROM album ORDER BY groupSong"), {}, busy);
}

QStringList AlbumRelocation::GetDataTypeSong(const QString& label, core::BusyLoop& busy) {
  if (IsFilter(label))
    return DistinctValues(
        QStringLiteral("GetDataTypeSong"),
        QStringLiteral("SELECT DISTINCT typeSong FROM album WHERE groupSong = ?1 ORDER BY typeSong"), {label}, busy);
  return DistinctValues(QStringLiteral("GetDataTypeSong"),
                        QStringLiteral("SELECT DISTINCT typeSong FROM album ORDER BY typeSong"), {}, busy);
}

QList<AlbumDriveRow> AlbumRelocation::GetData(const QString& label, const QString& genre) {
  QList<AlbumDriveRow> rows;
  core::Guard(kObject, QStringLiteral("getData"), [&] {
    // Albums with an empty id are never listed.
    QString sql = QStringLiteral("SELECT id, nameAlbum, pathFile FROM album WHERE id <> ''");
    QVariantList params;
    if (IsFilter(label)) {
      params << label;
      // Placeholder numbers follow the parameter count, so a genre alone binds ?1 and a label with
      // a genre binds ?1 and ?2.
      sql += QStringLiteral(" AND groupSong = ?%1").arg(params.size());
    }
    if (IsFilter(genre)) {
      params << genre;
      sql += QStringLiteral(" AND typeSong = ?%1").arg(params.size());
    }
    for (auto rs = core::Conn().Query(sql + QStringLiteral(" ORDER BY id"), params); !rs.AtEnd(); rs.MoveNext())
      rows.append({rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString()});
  });
  return rows;
}

bool AlbumRelocation::saveData(const QString& albumId, const QString& folder) {
  bool changed = false;
  core::Guard(kObject, QStringLiteral("saveData"), [&] {
    // Execute's affected-row count must be exactly 1; a missing id gives 0 and so false.
    changed = core::Conn().Execute(QStringLiteral("UPDATE album SET pathFile = ?1 WHERE id = ?2"),
                                   {folder, albumId}) == 1;
  });
  return changed;
}

}  // namespace manager
