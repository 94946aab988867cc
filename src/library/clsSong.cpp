/*
 * Stores, reads and deletes songs in the song table and keeps a per-album run counter in runsong
 * on the shared connection. Public methods run their statements inside core::Guard, which logs
 * under "clsSong", so a raise inside them becomes that method's failure value. ReadRunCounter and
 * StoreRunCounter raise directly and leave catching to their caller. Helpers in the anonymous
 * namespace find a song's row, check that a write stays within the song's album, and build the
 * value lists the insert and update statements bind. Where the manager and the player differ, such
 * as for text handling, start/stop marks and duplicate checks, core::IsManager or core::IsPlayer
 * picks the branch at call time.
 */
#include "library/clsSong.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "library/FieldValues.h"
#include "library/Identifiers.h"
#include "library/PlayCountQueue.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace library {
namespace {

const QString kObject = QStringLiteral("clsSong");
using platform::Raise;
namespace err = platform::err;

// How a text value is written: the manager's null guard, the player's trim.
QString Written(const QString& value) {
  // The manager passes text through fields::Normalised without trimming, while the player only
  // trims.
  return core::IsManager() ? fields::Normalised(value) : value.trimmed();
}

// The row of a song identifier and the album it belongs to; rowid NULL when none.
struct SongRow {
  // rowid is null when no song has the identifier.
  QVariant rowid;
  QString idAlbum;
};

SongRow FindSong(const QString& songId) {
  auto rs = core::Conn().Query(QStringLiteral("SELECT rowid, idAlbum FROM song WHERE id = ?1 COLLATE NOCASE LIMIT 1"),
                               {songId});
  if (rs.AtEnd()) return {};
  // Only the first matching row is used, and its idAlbum is read as stored.
  return {rs.Value(0), fields::AsStored(rs.Value(1))};
}

void RequireId(const QString& songId) {
  if (songId.trimmed().isEmpty())
    Raise(err::InvalidProcedureCall, QStringLiteral("ไม่มีรหัสเพลง จึงไม่ได้บันทึกเพลง"));
}

// A write under an identifier that already names a song of another album would
// turn that song into this one: refuse it.
void RequireSameAlbum(const QString& songId, const SongRow& existing, const QString& idAlbum) {
  // The comparison trims both sides and ignores case, so a stored "a01" and a passed "A01 " count
  // as the same album.
  if (existing.idAlbum.trimmed().compare(idAlbum.trimmed(), Qt::CaseInsensitive) != 0)
    Raise(err::InvalidProcedureCall,
          QStringLiteral("รหัสเพลง %1 เป็นเพลงของอัลบั้ม %2 อยู่แล้ว จึงไม่ได้บันทึกทับ").arg(songId, existing.idAlbum));
}

// Whether the song identifier of this album and run names a song already.
bool SongIdTaken(const QString& albumId, const QString& run) {
  QString songId;
  try {
    // ComposeSongId can raise a BasicError; here that counts as "not taken" instead of failing the
    // caller.
    songId = ComposeSongId(albumId, run);
  } catch (const platform::BasicError&) {
    return false;  // an album identifier that is no number composes no song identifier
  }
  return !FindSong(songId).rowid.isNull();
}

// What saveDataAll writes of the texts, in the order of its statements.
QVariantList WrittenValues(const QString& prmName, const QString& prmNameSong, const QString& prmsizeFile,
                           const QString& prmMemmo, const QString& prmpathFileTo, const QString& prmTimeStart,
                           const QString& prmTimeStop) {
  // sizeFile is bound as given, without Written. The manager appends both marks, giving 7 values,
  // which fill ?3..?9 of its insert or ?1..?7 of its update. The player gets 5 values, which fill
  // ?3..?7 or ?1..?5.
  QVariantList values{Written(prmName), Written(prmNameSong), prmsizeFile, Written(prmMemmo), Written(prmpathFileTo)};
  if (core::IsManager()) values << Written(prmTimeStart) << Written(prmTimeStop);
  return values;
}

void InsertSong(const QString& prmId, const QString& prmIdAlbum, const QVariantList& values) {
  // A blank album raises before any statement runs, so no song is inserted without an album.
  if (prmIdAlbum.trimmed().isEmpty())
    Raise(err::InvalidProcedureCall, QStringLiteral("ไม่มีรหัสอัลบั้ม จึงไม่ได้บันทึกเพลง %1").arg(prmId));
  // The play count column vote is written as the literal 0 and is not one of the bound values.
  core::Conn().Execute(core::IsManager() ? QStringLiteral("INSERT INTO song (id, idAlbum, vote, name, namesong, "
                                                          "sizeFile, Memmo, pathFileTo, TimeStart, TimeStop) "
                                                          "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
                                         : QStringLiteral("INSERT INTO song (id, idAlbum, vote, name, namesong, "
                                                          "sizeFile, Memmo, pathFileTo) "
                                                          "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7)"),
                       QVariantList{prmId, prmIdAlbum} + values);
}

}  // namespace

bool clsSong::saveDataAll(const QString& prmId, const QString& prmIdAlbum, const QString& prmName,
                          const QString& prmNameSong, const QString& prmsizeFile, const QString& prmMemmo,
                          const QString& prmpathFileTo, const QString& prmTimeStart, const QString& prmTimeStop) {
  return core::Guard(kObject, QStringLiteral("saveDataAll"), [&] {
    // The identifier check runs first, so a blank prmId raises before any look-up.
    RequireId(prmId);
    const SongRow existing = FindSong(prmId);
    const QVariantList values =
        WrittenValues(prmName, prmNameSong, prmsizeFile, prmMemmo, prmpathFileTo, prmTimeStart, prmTimeStop);
    // For an unknown identifier, the insert is the whole operation. The update path below is taken
    // only for an existing row.
    if (existing.rowid.isNull()) return InsertSong(prmId, prmIdAlbum, values);
    // The update never rewrites idAlbum, and this check stops a song of another album from being
    // changed.
    RequireSameAlbum(prmId, existing, prmIdAlbum);
    core::Conn().Execute(core::IsManager()
                             ? QStringLiteral("UPDATE song SET name = ?1, namesong = ?2, sizeFile = ?3, Memmo = ?4, "
                                              "pathFileTo = ?5, TimeStart = ?6, TimeStop = ?7 WHERE rowid = ?8")
                             : QStringLiteral("UPDATE song SET name = ?1, namesong = ?2, sizeFile = ?3, Memmo = ?4, "
                                              "pathFileTo = ?5 WHERE rowid = ?6"),
                         values + QVariantList{existing.rowid});
  });
}

bool clsSong::saveNewSong(const QString& prmId, const QString& prmIdAlbum, const QString& prmName,
                          const QString& prmNameSong, const QString& prmsizeFile, const QString& prmMemmo,
                          const QString& prmpathFileTo, const QString& prmTimeStart, const QString& prmTimeStop) {
  // Unlike saveDataAll, there is no look-up and no album check before the insert.
  return core::Guard(kObject, QStringLiteral("saveDataAll"), [&] {
    RequireId(prmId);
    InsertSong(prmId, prmIdAlbum,
               WrittenValues(prmName, prmNameSong, prmsizeFile, prmMemmo, prmpathFileTo, prmTimeStart, prmTimeStop));
  });
}

bool clsSong::saveData(const QString& prmId) {
  return core::Guard(kObject, QStringLiteral("saveData"), [&] {
    RequireId(prmId);
    auto& db = core::Conn();
    const SongRow existing = FindSong(prmId);
    // Unlike Written, the player's branch here does not trim.
    const auto text = [](const QString& v) { return core::IsManager() ? fields::Normalised(v) : v; };
    // The values are bound as name, namesong, pathFileTo, sizeFile. sizeFile goes through Val then
    // CStr, so a number text is stored instead of the raw field.
    const QVariantList values{text(Name), text(nameSong), text(pathFileTo),
                              platform::basic::CStr(platform::basic::Val(sizeFile))};
    if (existing.rowid.isNull()) {
      // The look-up used prmId, but a new row is inserted under the field id, which must not be
      // blank.
      RequireId(id);
      if (IdAlbum.trimmed().isEmpty())
        Raise(err::InvalidProcedureCall, QStringLiteral("ไม่มีรหัสอัลบั้ม จึงไม่ได้บันทึกเพลง %1").arg(id));
      // A new row starts with a play count of 0, so that it can be counted.
      db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, vote, name, namesong, pathFileTo, sizeFile) "
                                "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6)"),
                 QVariantList{id, IdAlbum} + values);
    } else {
      // A blank IdAlbum skips the album check and updates the song whatever album it belongs to.
      if (!IdAlbum.trimmed().isEmpty()) RequireSameAlbum(prmId, existing, IdAlbum);
      db.Execute(QStringLiteral("UPDATE song SET name = ?1, namesong = ?2, pathFileTo = ?3, sizeFile = ?4 "
                                "WHERE rowid = ?5"),
                 values + QVariantList{existing.rowid});
    }
  });
}

bool clsSong::saveDataF(const QString& prmId, const QString& prmName, const QString& prmNameSong,
                        const QString& prmTimeStart, const QString& prmTimeStop) {
  return core::Guard(kObject, QStringLiteral("saveDataF"), [&] {
    auto& db = core::Conn();
    const SongRow existing = FindSong(prmId);
    // An unknown identifier writes nothing and opens no transaction.
    if (existing.rowid.isNull()) return;
    const bool manager = core::IsManager();
    // Title, artist and marks land together or not at all.
    platform::db::Transaction change(db);
    db.Execute(QStringLiteral("UPDATE song SET name = ?1, namesong = ?2 WHERE rowid = ?3"),
               {manager ? fields::Normalised(prmName) : prmName,
                manager ? fields::Normalised(prmNameSong) : prmNameSong, existing.rowid});
    if (manager) {
      // Each mark is trimmed and passed through Val and CStr before it is stored.
      const auto mark = [](const QString& text) { return platform::basic::CStr(platform::basic::Val(text.trimmed())); };
      // A blank mark leaves the stored mark unchanged instead of clearing it.
      if (!prmTimeStart.trimmed().isEmpty())
        db.Execute(QStringLiteral("UPDATE song SET TimeStart = ?1 WHERE rowid = ?2"),
                   {mark(prmTimeStart), existing.rowid});
      if (!prmTimeStop.trimmed().isEmpty())
        db.Execute(QStringLiteral("UPDATE song SET TimeStop = ?1 WHERE rowid = ?2"), {mark(prmTimeStop), existing.rowid});
    }
    // If any statement above raises, Commit is not reached.
    change.Commit();
  });
}

bool clsSong::saveDataVote(const QString& prmId) {
  // Handed to the writer thread: written in turn, never on the caller's thread.
  return core::Guard(kObject, QStringLiteral("saveDataVote"), [&] { PlayCountQueue::Count(core::Conn(), prmId); });
}

bool clsSong::GetData(const QString& prmId) {
  bool found = false;
  core::Guard(kObject, QStringLiteral("GetData"), [&] {
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT id, idAlbum, sizeFile, pathFileTo, name, namesong FROM song "
                       "WHERE id = ?1 COLLATE NOCASE LIMIT 1"),
        {prmId});
    if (rs.AtEnd()) return;
    // Only a found row assigns the fields; when no row matches, they keep their previous values.
    id = fields::Required(rs.Value(0));
    IdAlbum = fields::Required(rs.Value(1));
    sizeFile = fields::Required(rs.Value(2));
    pathFileTo = fields::Required(rs.Value(3));
    // The manager reads the title through fields::Guarded, while the player reads it through
    // fields::Required.
    Name = core::IsManager() ? fields::Guarded(rs.Value(4)) : fields::Required(rs.Value(4));
    nameSong = fields::Guarded(rs.Value(5));
    found = true;
  });
  return found;
}

QString clsSong::CleanDataHotVote(const QString& prmS) {
  QString result;
  core::Guard(kObject, QStringLiteral("CleanDataHotVote"), [&] {
    // The subquery limits the reset to the first song whose id matches case-insensitively.
    core::Conn().Execute(QStringLiteral("UPDATE song SET vote = 0 WHERE rowid = "
                                        "(SELECT rowid FROM song WHERE id = ?1 COLLATE NOCASE LIMIT 1)"),
                         {prmS});
    // prmS is returned even when no row matched. The result is empty only when the statement
    // failed.
    result = prmS;
  });
  return result;
}

bool clsSong::ClsVote(const QString& prmId) {
  return core::Guard(kObject, QStringLiteral("ClsVote"), [&] {
    const QString key = prmId.trimmed();
    // For a blank identifier, only rows with a non-zero count are reset, but every such song is
    // covered.
    if (key.isEmpty())
      core::Conn().Execute(QStringLiteral("UPDATE song SET vote = 0 WHERE NOT (vote = 0)"));
    else
      core::Conn().Execute(QStringLiteral("UPDATE song SET vote = 0 WHERE id = ?1 COLLATE NOCASE"), {key});
  });
}

bool clsSong::DelData(const QString& prmId) {
  return core::Guard(kObject, QStringLiteral("DelData"), [&] {
    // Every song whose id matches prmId in any letter case is deleted.
    core::Conn().Execute(QStringLiteral("DELETE FROM song WHERE id = ?1 COLLATE NOCASE"), {prmId});
  });
}

bool clsSong::DelDataAll(const QString& prmAlbum) {
  return core::Guard(kObject, QStringLiteral("DelDataAll"), [&] {
    // Removes every song of the album, but not the album row or its run counter in runsong.
    core::Conn().Execute(QStringLiteral("DELETE FROM song WHERE idAlbum = ?1 COLLATE NOCASE"), {prmAlbum});
  });
}

bool clsSong::DelDataRunSong(const QString& prmId) {
  return core::Guard(kObject, QStringLiteral("DelDataRunSong"), [&] {
    // The column is named group, which is a keyword in SQL, so it is written in brackets.
    core::Conn().Execute(QStringLiteral("DELETE FROM runsong WHERE [group] = ?1 COLLATE NOCASE"), {prmId});
  });
}

bool clsSong::chkID(const QString& prmId) {
  bool free = false;
  // A failed look-up leaves free false, so a failure reads as "taken".
  core::Guard(kObject, QStringLiteral("chkID"), [&] { free = FindSong(prmId).rowid.isNull(); });
  return free;
}

QString clsSong::getInfoSong(const QString& prmId) {
  QString text;
  core::Guard(kObject, QStringLiteral("getInfoSong"), [&] {
    // The inner join returns nothing for a song without a matching album, so the text stays empty.
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT Song.name, Song.namesong, Album.nameAlbum, Album.groupSong, Album.typeSong "
                       "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                       "WHERE Song.id = ?1 COLLATE NOCASE LIMIT 1"),
        {prmId});
    if (rs.AtEnd()) return;
    const auto v = [&](int column) { return fields::AsStored(rs.Value(column)); };
    // The text joins the values in column order: title, artist, album name, groupSong, typeSong.
    text = QStringLiteral("เพลง:") + v(0) + QStringLiteral(" /  ศิลปิน :") + v(1) + QStringLiteral(" /  อัลบั้ม :") +
           v(2) + QStringLiteral(" /  ค่าย :") + v(3) + QStringLiteral(" /  ประเภท :") + v(4);
  });
  return text;
}

std::optional<QVariant> clsSong::ReadRunCounter(const QString& prmS) {
  // This raises with no Guard of its own, so the caller must run it inside one.
  if (prmS.trimmed().isEmpty())
    Raise(err::InvalidProcedureCall, QStringLiteral("ไม่มีรหัสอัลบั้ม จึงให้ลำดับเพลงไม่ได้"));
  auto rs = core::Conn().Query(QStringLiteral("SELECT idRun FROM runsong WHERE [group] = ?1 COLLATE NOCASE LIMIT 1"),
                               {prmS});
  // An album without a counter row returns no value, which is not the same as a stored NULL.
  if (rs.AtEnd()) return std::nullopt;
  return rs.Value(0);
}

namespace {

// The run number after the counter (none: the album's first), numbers whose
// song identifier is taken skipped; raises past 9999.
QString NextFreeRun(const QString& prmS, const std::optional<QVariant>& counter) {
  // With a stored counter of "0007" and the song identifier for "0008" already in use, next goes
  // 0008, then 0009, and "0009" is returned.
  QString next = counter ? NextIdentifier(*counter) : FormatIdentifier(1);
  // A run number whose song identifier is already in use (a counter that was
  // lost or left behind) is skipped: the import would overwrite that song.
  while (platform::basic::Val(next) <= kMaxRunNumber && SongIdTaken(prmS, next)) next = NextIdentifier(next);
  // Reaching this means every number up to kMaxRunNumber is taken or lies before the counter, so
  // an Overflow is raised instead of returning a number out of range.
  if (platform::basic::Val(next) > kMaxRunNumber)
    Raise(err::Overflow, QStringLiteral("อัลบั้ม %1 มีเพลงครบ %2 เพลงแล้ว เพิ่มเพลงในอัลบั้มนี้ไม่ได้อีก "
                                        "กรุณาสร้างอัลบั้มใหม่")
                             .arg(prmS)
                             .arg(kMaxRunNumber));
  return next;
}

}  // namespace

QString clsSong::GetRunSong(const QString& prmS) {
  QString run;
  core::Guard(kObject, QStringLiteral("GetRunSong"), [&] {
    const std::optional<QVariant> counter = ReadRunCounter(prmS);
    const QString next = NextFreeRun(prmS, counter);
    // A counter row is inserted only for an album that had none, holding the number just handed
    // out. An existing counter is left unchanged, and SaveRunsong moves it.
    if (!counter)
      core::Conn().Execute(QStringLiteral("INSERT INTO runsong ([group], idRun) VALUES (?1, ?2)"), {prmS, next});
    run = next;
  });
  return run;
}

QString clsSong::GetRunSongAfter(const QString& prmS, const std::optional<QVariant>& counter) {
  QString run;
  // Errors here are logged under the name "GetRunSong", the same as GetRunSong's.
  core::Guard(kObject, QStringLiteral("GetRunSong"), [&] { run = NextFreeRun(prmS, counter); });
  return run;
}

void clsSong::StoreRunCounter(const QString& prmS, const QString& prmRun) {
  // The checks raise before any statement runs, so a blank or too-large run leaves the counter
  // unchanged.
  if (prmS.trimmed().isEmpty() || prmRun.trimmed().isEmpty())
    Raise(err::InvalidProcedureCall, QStringLiteral("ไม่มีรหัสอัลบั้มหรือลำดับเพลง จึงไม่ได้บันทึกลำดับเพลง"));
  if (platform::basic::Val(prmRun) > kMaxRunNumber)
    Raise(err::Overflow, QStringLiteral("ลำดับเพลง %1 ของอัลบั้ม %2 เกิน %3").arg(prmRun, prmS).arg(kMaxRunNumber));
  auto& db = core::Conn();
  // Only the first counter row of the album is updated. A new row is added only when the album has
  // none.
  const QVariant rowid =
      db.Scalar(QStringLiteral("SELECT rowid FROM runsong WHERE [group] = ?1 COLLATE NOCASE LIMIT 1"), {prmS});
  if (rowid.isNull())
    db.Execute(QStringLiteral("INSERT INTO runsong ([group], idRun) VALUES (?1, ?2)"), {prmS, prmRun});
  else
    db.Execute(QStringLiteral("UPDATE runsong SET idRun = ?1 WHERE rowid = ?2"), {prmRun, rowid});
}

QString clsSong::SaveRunsong(const QString& prmS, const QString& prmRun) {
  core::Guard(kObject, QStringLiteral("SaveRunsong"), [&] { StoreRunCounter(prmS, prmRun); });
  // The result is always empty, whether or not the write succeeded.
  return {};
}

QString clsSong::ReplaceSong(const QString& prmS, const QString& prmSArtis) {
  QString text;
  core::Guard(kObject, QStringLiteral("ReplaceSong"), [&] {
    auto& db = core::Conn();
    // The player matches the title alone and reports the song's album identifier; prmSArtis is
    // ignored in that case.
    if (core::IsPlayer()) {
      auto rs = db.Query(QStringLiteral("SELECT name, idAlbum FROM song WHERE name = ?1 COLLATE NOCASE LIMIT 1"),
                         {prmS.trimmed()});
      if (!rs.AtEnd())
        text = QStringLiteral("ชื่อ : [ ") + fields::AsStored(rs.Value(0)) + QStringLiteral(" ]  อัลบั้ม  : [ ") +
               fields::AsStored(rs.Value(1)) + QStringLiteral(" ]");
      return;
    }
    // The manager matches title and artist together, each trimmed and compared without regard to
    // case.
    auto rs = db.Query(QStringLiteral("SELECT name, namesong FROM song "
                                      "WHERE name = ?1 COLLATE NOCASE AND namesong = ?2 COLLATE NOCASE LIMIT 1"),
                       {prmS.trimmed(), prmSArtis.trimmed()});
    if (!rs.AtEnd())
      text = QStringLiteral("ชื่อ : [ ") + fields::AsStored(rs.Value(0)) + QStringLiteral(" ]  ศิลปิน  : [ ") +
             fields::AsStored(rs.Value(1)) + QStringLiteral(" ]");
  });
  return text;
}

}  // namespace library
