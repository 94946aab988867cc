/*
 * Stores and reads albums in the tables album and runalbum on the shared connection returned by
 * core::Conn(). Each public method runs its statements inside core::Guard, which logs under
 * "clsAlbum" and the method's name, and the method returns its failure value when the body raises.
 * LoadFirst copies a fetched row into the object's fields, and save and saveNew write those fields
 * back. The runalbum table holds a single counter row, which is read from and written to its
 * lowest rowid. FreeAlbumId, GetFreeAlbumId and saveNew use that counter to pick the identifier
 * for a new album.
 */
#include "library/clsAlbum.h"


#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "library/FieldValues.h"
#include "library/Identifiers.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"

namespace library {
namespace {

const QString kObject = QStringLiteral("clsAlbum");

// An invalid or default QDateTime is bound as a null QVariant, so the curDate column gets NULL
// instead of a text.
QVariant DateValue(const QDateTime& date) { return date.isValid() ? QVariant(fields::DateText(date)) : QVariant(); }

// Copies the first row of an album query into the fields; false when there is none.
bool LoadFirst(clsAlbum& album, platform::db::Recordset& rs) {
  // Only the first row is read, so when several rows match the query, any later rows are ignored.
  if (rs.AtEnd()) return false;
  album.id = fields::Required(rs.Value(QStringLiteral("id")));
  album.nameAlbum = fields::Guarded(rs.Value(QStringLiteral("nameAlbum")));
  album.typeSong = fields::Guarded(rs.Value(QStringLiteral("typeSong")));
  album.groupSong = fields::Guarded(rs.Value(QStringLiteral("groupSong")));
  album.Memmo = fields::Guarded(rs.Value(QStringLiteral("memmo")));
  album.pathFile = fields::Guarded(rs.Value(QStringLiteral("pathFile")));
  album.curDate = fields::Date(rs.Value(QStringLiteral("curDate")));
  return true;
}

}  // namespace

clsAlbum::SaveOutcome clsAlbum::save(const QString& prmId) {
  bool added = false;
  const bool ok = core::Guard(kObject, QStringLiteral("saveData"), [&] {
    auto& db = core::Conn();
    // The look-up uses prmId, while the insert below uses the field id. With prmId "0005" and id
    // "0007" and no album "0005", the new row is stored as "0007".
    const QVariant rowid =
        db.Scalar(QStringLiteral("SELECT rowid FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 1"), {prmId});
    // The values are in the order nameAlbum, curDate, typeSong, groupSong, memmo, pathFile. This
    // is ?2..?7 of the insert after the id, and ?1..?6 of the update, whose rowid is ?7.
    const QVariantList values{fields::Normalised(nameAlbum.trimmed()), DateValue(curDate),
                              fields::Normalised(typeSong.trimmed()), fields::Normalised(groupSong.trimmed()),
                              fields::Normalised(Memmo), fields::Normalised(pathFile)};
    // A null rowid means no album matched prmId case-insensitively, so the row is added; otherwise
    // only that row is rewritten.
    if (rowid.isNull()) {
      if (id.trimmed().isEmpty())
        platform::Raise(platform::err::InvalidProcedureCall,
                        QStringLiteral("ไม่มีรหัสอัลบั้ม จึงไม่ได้บันทึกอัลบั้ม"));
      db.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 QVariantList{id} + values);
      added = true;
    } else {
      // The update keeps the stored id; only the six other columns change.
      db.Execute(QStringLiteral("UPDATE album SET nameAlbum = ?1, curDate = ?2, typeSong = ?3, groupSong = ?4, "
                                "memmo = ?5, pathFile = ?6 WHERE rowid = ?7"),
                 values + QVariantList{rowid});
    }
  });
  // On success, added tells which branch ran, because Guard itself only reports success or
  // failure.
  if (!ok) return SaveOutcome::Failed;
  return added ? SaveOutcome::Added : SaveOutcome::Updated;
}

bool clsAlbum::saveData(const QString& prmId) { return save(prmId) == SaveOutcome::Added; }

// Each non-empty pathFile gets prmDrive's first character in place of its own. For example,
// prmDrive "E:" turns "D:\Songs\A" into "E:\Songs\A".
bool clsAlbum::saveDataDriveChang(const QString& prmDrive) {
  return core::Guard(kObject, QStringLiteral("saveDataDriveChang"), [&] {
    auto& db = core::Conn();
    // Every album moves to the drive, or none does.
    platform::db::Transaction change(db);
    // All rows are collected first, and the updates run only after the query's loop has ended.
    QVector<QPair<qint64, QString>> rows;
    for (auto rs = db.Query(QStringLiteral("SELECT rowid, pathFile FROM album")); !rs.AtEnd(); rs.MoveNext())
      rows.append({rs.Value(0).toLongLong(), fields::AsStored(rs.Value(1))});
    for (const auto& [rowid, path] : rows)
      if (!path.isEmpty())  // an album without a folder keeps none
        db.Execute(QStringLiteral("UPDATE album SET pathFile = ?1 WHERE rowid = ?2"),
                   {prmDrive.left(1) + path.mid(1), rowid});
    // Commit is reached only when every update succeeded. If any update raises, Commit is skipped
    // and Guard reports the failure.
    change.Commit();
  });
}

// Loads the first album whose id matches prmId without regard to case. found stays false both when
// no row matches and when the query fails.
bool clsAlbum::GetData(const QString& prmId) {
  bool found = false;
  core::Guard(kObject, QStringLiteral("GetData"), [&] {
    auto rs = core::Conn().Query(QStringLiteral("SELECT * FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 1"), {prmId});
    found = LoadFirst(*this, rs);
  });
  return found;
}

// When several albums share the name, the lowest rowid wins because of ORDER BY rowid.
bool clsAlbum::GetDataName(const QString& prmName) {
  bool found = false;
  core::Guard(kObject, QStringLiteral("GetDataName"), [&] {
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT * FROM album WHERE nameAlbum = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1"), {prmName});
    found = LoadFirst(*this, rs);
  });
  return found;
}

bool clsAlbum::DelData(const QString& prmId) {
  return core::Guard(kObject, QStringLiteral("DelData"), [&] {
    // COLLATE NOCASE deletes every row whose id matches prmId in any letter case.
    core::Conn().Execute(QStringLiteral("DELETE FROM album WHERE id = ?1 COLLATE NOCASE"), {prmId});
  });
}

bool clsAlbum::chkID(const QString& prmId) {
  bool free = false;
  core::Guard(kObject, QStringLiteral("chkID"), [&] {
    // found is false when any album matches. A failed query leaves free false, so a failure reads
    // as "taken".
    free = core::Conn()
               .Scalar(QStringLiteral("SELECT 1 FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 1"), {prmId})
               .isNull();
  });
  return free;
}

QString clsAlbum::GetRunAlbum() {
  QString next;
  core::Guard(kObject, QStringLiteral("GetRunAlbum"), [&] {
    auto rs = core::Conn().Query(QStringLiteral("SELECT album FROM runalbum ORDER BY rowid LIMIT 1"));
    // With no counter row, the first identifier FormatIdentifier(1) is returned. Otherwise the
    // identifier after the stored one is returned, and nothing is written.
    next = rs.AtEnd() ? FormatIdentifier(1) : NextIdentifier(rs.Value(0));
  });
  return next;
}

QString clsAlbum::SaveRunAlbum(const QString& prmS) {
  core::Guard(kObject, QStringLiteral("SaveRunAlbum"), [&] {
    // A blank prmS raises inside Guard, so it is logged and nothing is stored.
    if (prmS.trimmed().isEmpty())
      platform::Raise(platform::err::InvalidProcedureCall,
                      QStringLiteral("ไม่มีรหัสอัลบั้ม จึงไม่ได้บันทึกเลขลำดับอัลบั้ม"));
    auto& db = core::Conn();
    // Only the counter row with the lowest rowid is read or updated. A new counter row is added
    // only when the table is empty.
    const QVariant rowid = db.Scalar(QStringLiteral("SELECT rowid FROM runalbum ORDER BY rowid LIMIT 1"));
    if (rowid.isNull())
      db.Execute(QStringLiteral("INSERT INTO runalbum (album) VALUES (?1)"), {prmS});
    else
      db.Execute(QStringLiteral("UPDATE runalbum SET album = ?1 WHERE rowid = ?2"), {prmS, rowid});
  });
  // The result is always empty, whether or not the write succeeded.
  return {};
}

namespace {

// The counter plus one, past every identifier in use.
QString FreeAlbumId(platform::db::Connection& db) {
  // Reads the stored counter from the counter row with the lowest rowid.
  auto rs = db.Query(QStringLiteral("SELECT album FROM runalbum ORDER BY rowid LIMIT 1"));
  // If the counter is "0004" and albums "0005" and "0006" exist, the candidate goes 0005, then
  // 0006, then 0007, and "0007" is returned.
  QString candidate = rs.AtEnd() ? FormatIdentifier(1) : NextIdentifier(rs.Value(0));
  // The counter query is closed before the look-ups below run on the same connection.
  rs.Close();
  while (!db.Scalar(QStringLiteral("SELECT 1 FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 1"), {candidate}).isNull())
    candidate = NextIdentifier(candidate);
  return candidate;
}

}  // namespace

// Only reads the counter; nothing is reserved, so a later saveNew may pick the same identifier.
QString clsAlbum::GetFreeAlbumId() {
  QString next;
  core::Guard(kObject, QStringLiteral("GetFreeAlbumId"), [&] { next = FreeAlbumId(core::Conn()); });
  return next;
}

clsAlbum::SaveOutcome clsAlbum::saveNew() {
  QString used;
  const bool ok = core::Guard(kObject, QStringLiteral("saveNew"), [&] {
    auto& db = core::Conn();
    // Picking the identifier, inserting the row and moving the counter share one transaction, so
    // the identifier picked is the one inserted and the one stored as the counter.
    platform::db::Transaction transaction(db);
    used = FreeAlbumId(db);
    db.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
               {used, fields::Normalised(nameAlbum.trimmed()), DateValue(curDate),
                fields::Normalised(typeSong.trimmed()), fields::Normalised(groupSong.trimmed()),
                fields::Normalised(Memmo), fields::Normalised(pathFile)});
    // After the insert, the counter is set to the identifier just used. In the example above, it
    // becomes "0007".
    const QVariant counter = db.Scalar(QStringLiteral("SELECT rowid FROM runalbum ORDER BY rowid LIMIT 1"));
    if (counter.isNull())
      db.Execute(QStringLiteral("INSERT INTO runalbum (album) VALUES (?1)"), {used});
    else
      db.Execute(QStringLiteral("UPDATE runalbum SET album = ?1 WHERE rowid = ?2"), {used, counter});
    transaction.Commit();
  });
  if (!ok) return SaveOutcome::Failed;
  // id changes only after a successful commit. On failure it keeps its previous value.
  id = used;
  return SaveOutcome::Added;
}

// Builds the cells in the order number, name, folder, two empty cells, id. The player flavour
// leaves the folder cell empty, while the manager flavour shows the stored path.
QStringList clsAlbum::AlbumListRow(int n, const QVariant& nameAlbum, const QVariant& pathFile, const QVariant& id) {
  return {QString::number(n),
          fields::Guarded(nameAlbum),
          core::IsPlayer() ? QString() : fields::AsStored(pathFile),
          QString(),
          QString(),
          fields::AsStored(id)};
}

void clsAlbum::FindGetData(const QString& prmId, platform::widgets::ListGrid& prmGrd, int prmFind) {
  core::Guard(kObject, QStringLiteral("FindGetData"), [&] {
    // The list is cleared before the mode is checked, so an unknown prmFind leaves it empty.
    prmGrd.Clear();
    QString sql;
    switch (prmFind) {
      case static_cast<int>(AlbumSearch::Id):
        // ?1 || '%' makes each mode a prefix match on the trimmed text. Id results are sorted by
        // id; Name and Genre results are sorted by name with the THAI collation.
        sql = QStringLiteral("SELECT id, nameAlbum, pathFile FROM album WHERE id LIKE ?1 || '%' ORDER BY id");
        break;
      case static_cast<int>(AlbumSearch::Name):
        sql = QStringLiteral(
            "SELECT id, nameAlbum, pathFile FROM album WHERE nameAlbum LIKE ?1 || '%' "
            "ORDER BY nameAlbum COLLATE THAI");
        break;
      case static_cast<int>(AlbumSearch::Genre):
        sql = QStringLiteral(
            "SELECT id, nameAlbum, pathFile FROM album WHERE typeSong LIKE ?1 || '%' "
            "ORDER BY nameAlbum COLLATE THAI");
        break;
      default:
        return;
    }
    int n = 0;
    // n counts rows from 1 and is used both as the first cell's number and, minus one, as the grid
    // row index.
    for (auto rs = core::Conn().Query(sql, {prmId.trimmed()}); !rs.AtEnd(); rs.MoveNext()) {
      ++n;
      // Column 2 is pathFile, column 1 is nameAlbum and column 0 is id, in the order of the
      // SELECT.
      const QVariant folder = rs.Value(2);
      prmGrd.AddRow(AlbumListRow(n, rs.Value(1), folder, rs.Value(0)));
      const QString path = fields::AsStored(folder);
      // Column 1 of the new row gets picture 1 when the album's folder is non-empty and exists on
      // disk, and picture 2 otherwise.
      prmGrd.SetCellPicture(n - 1, 1, !path.isEmpty() && platform::fso().FolderExists(path) ? 1 : 2);
    }
  });
}

}  // namespace library
