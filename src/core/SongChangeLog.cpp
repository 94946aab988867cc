#include "core/SongChangeLog.h"

#include <QVariantList>
#include <algorithm>

#include "core/Schema.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace core::schema {
namespace {

using platform::db::Connection;

// The columns whose change a reader of the song list must see (a change of
// anything else, the play count above all, is not logged).
const char* const kSongColumns[] = {"id",         "idAlbum",   "name",     "namesong",
                                    "pathFileTo", "TimeStart", "TimeStop", "nameSortKey"};
const char* const kAlbumColumns[] = {"id", "nameAlbum", "pathFile"};

// One object of the log as sqlite_master keeps it: SQLite stores the
// statement that made it as it was given (our statements are written in the
// form it keeps), so a text that differs is not ours.
struct LogObject {
  QString type;  // as sqlite_master names it
  QString name;
  QString sql;
};

// "the row moved, or any of the columns differs": exactly, byte for byte,
// where the columns themselves compare without case.
template <std::size_t N>
QString AnyDiffers(const char* const (&columns)[N]) {
  QStringList tests{QStringLiteral("NEW.rowid IS NOT OLD.rowid")};
  for (const char* column : columns)
    tests << QStringLiteral("NEW.%1 IS NOT OLD.%1 COLLATE BINARY").arg(QLatin1String(column));
  return tests.join(QStringLiteral(" OR "));
}

// Every trigger ends by dropping what lies kKept entries behind the newest:
// one look at the last entry, one at the first.
LogObject Trigger(const char* name, const QString& event, const QString& logging) {
  const QString keep =
      QStringLiteral("DELETE FROM song_change WHERE seq <= (SELECT max(seq) FROM song_change) - %1;")
          .arg(SongChangeLog::kKept);
  const QString full = QStringLiteral("song_change_") + QLatin1String(name);
  return {QStringLiteral("trigger"), full,
          QStringLiteral("CREATE TRIGGER %1 %2 BEGIN %3 %4 END").arg(full, event, logging, keep)};
}

std::vector<LogObject> MakeObjects() {
  const QString song = QStringLiteral("INSERT INTO song_change (song) VALUES (%1.rowid);");
  const QString album = QStringLiteral("INSERT INTO song_change (album) VALUES (%1.id);");
  return {
      {QStringLiteral("table"), QStringLiteral("song_change"),
       QStringLiteral("CREATE TABLE song_change (seq INTEGER PRIMARY KEY AUTOINCREMENT, song INTEGER, album TEXT)")},
      Trigger("song_insert", QStringLiteral("AFTER INSERT ON song"), song.arg(QLatin1String("NEW"))),
      Trigger("song_delete", QStringLiteral("AFTER DELETE ON song"), song.arg(QLatin1String("OLD"))),
      // A row given another rowid is logged at both.
      Trigger("song_update", QStringLiteral("AFTER UPDATE ON song WHEN ") + AnyDiffers(kSongColumns),
              song.arg(QLatin1String("OLD")) +
                  QStringLiteral(" INSERT INTO song_change (song) SELECT NEW.rowid WHERE NEW.rowid IS NOT OLD.rowid;")),
      Trigger("album_insert", QStringLiteral("AFTER INSERT ON album"), album.arg(QLatin1String("NEW"))),
      Trigger("album_delete", QStringLiteral("AFTER DELETE ON album"), album.arg(QLatin1String("OLD"))),
      // An album given another id is logged under both (once where they are
      // the same bytes).
      Trigger("album_update", QStringLiteral("AFTER UPDATE ON album WHEN ") + AnyDiffers(kAlbumColumns),
              album.arg(QLatin1String("OLD")) +
                  QStringLiteral(" INSERT INTO song_change (album) SELECT NEW.id WHERE NEW.id IS NOT OLD.id "
                                 "COLLATE BINARY;")),
  };
}

// Built once: the player asks for the mark at every start.
const std::vector<LogObject>& Objects() {
  static const std::vector<LogObject> objects = MakeObjects();
  return objects;
}

// "SELECT type, name, sql FROM sqlite_master WHERE name IN (?1, ...)" with
// the log's names as its values.
struct ObjectQuery {
  QString sql;
  QVariantList names;
};

const ObjectQuery& FindObjects() {
  static const ObjectQuery query = [] {
    ObjectQuery q;
    QStringList marks;
    for (const LogObject& object : Objects()) {
      q.names << object.name;
      marks << QStringLiteral("?%1").arg(q.names.size());
    }
    q.sql = QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name IN (%1)").arg(marks.join(", "));
    return q;
  }();
  return query;
}

const LogObject* OurObject(const QString& type, const QString& name) {
  for (const LogObject& object : Objects())
    if (object.type == type && object.name == name) return &object;
  return nullptr;
}

// Every object of the log is there as our statements make it.
bool ObjectsAsOurs(Connection& db) {
  std::size_t ours = 0;
  const ObjectQuery& query = FindObjects();
  for (auto rs = db.Query(query.sql, query.names); !rs.AtEnd(); rs.MoveNext()) {
    const LogObject* object = OurObject(rs.Text(0), rs.Text(1));
    if (object && rs.Text(2) == object->sql) ++ours;
  }
  return ours == Objects().size();
}

// Whether the table has every column the triggers name (a trigger that
// names a missing column makes every write of its table fail).
template <std::size_t N>
bool HasColumns(Connection& db, const char* table, const char* const (&columns)[N]) {
  QVariantList values{QString::fromLatin1(table)};
  QStringList marks;
  for (const char* column : columns) {
    values << QString::fromLatin1(column);
    marks << QStringLiteral("?%1").arg(values.size());
  }
  const QString sql = QStringLiteral("SELECT count(*) FROM pragma_table_info(?1) WHERE name COLLATE NOCASE IN (%1)")
                          .arg(marks.join(", "));
  return db.Scalar(sql, values).toLongLong() == qint64(N);
}

bool CarriesLoggedColumns(Connection& db) {
  return DetectFormat(db) == Format::Current && HasColumns(db, "song", kSongColumns) &&
         HasColumns(db, "album", kAlbumColumns);
}

// Within a write transaction: each object of the log made where it is
// missing, dropped and made again where it is not ours.
void MakeWhatDiffers(Connection& db) {
  QList<LogObject> found;
  const ObjectQuery& query = FindObjects();
  for (auto rs = db.Query(query.sql, query.names); !rs.AtEnd(); rs.MoveNext())
    found.append({rs.Text(0), rs.Text(1), rs.Text(2)});
  for (const LogObject& object : Objects()) {
    const auto same = std::find_if(found.cbegin(), found.cend(), [&](const LogObject& there) {
      return there.type == object.type && there.name == object.name;
    });
    if (same != found.cend() && same->sql == object.sql) continue;
    if (same != found.cend()) db.Execute(QStringLiteral("DROP %1 %2").arg(object.type.toUpper(), object.name));
    db.Execute(object.sql);
  }
}

template <typename T>
void SortOnce(std::vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

QStringList SongChangeLog::CreateStatements() {
  QStringList statements;
  for (const LogObject& object : Objects()) statements << object.sql;
  return statements;
}

bool SongChangeLog::Ensure(Connection& db) {
  if (MarkOf(db)) return true;
  // Whole but for something only its owner can undo (see MarkOf), or a
  // library we may not or need not change.
  if (ObjectsAsOurs(db) || db.IsReadOnly() || !CarriesLoggedColumns(db)) return false;
  try {
    platform::db::Transaction transaction(db);
    MakeWhatDiffers(db);
    transaction.Commit();
  } catch (const platform::BasicError&) {
    return false;  // busy with another program, or full: tried again next time
  }
  return MarkOf(db).has_value();
}

std::optional<SongChangeLog::Mark> SongChangeLog::MarkOf(Connection& db) {
  if (!ObjectsAsOurs(db)) return std::nullopt;
  // A unique index on either table lets INSERT OR REPLACE remove a row
  // without its delete trigger firing (SQLite fires them only under
  // recursive_triggers): a removal the log would never see.
  auto rs = db.Query(QStringLiteral("SELECT (SELECT schema_version FROM pragma_schema_version), "
                                    "(SELECT seq FROM sqlite_sequence WHERE name = ?1), "
                                    "(SELECT count(*) FROM pragma_index_list(?2) WHERE \"unique\") + "
                                    "(SELECT count(*) FROM pragma_index_list(?3) WHERE \"unique\")"),
                     {QStringLiteral("song_change"), QStringLiteral("song"), QStringLiteral("album")});
  if (rs.AtEnd() || rs.Value(2).toLongLong() != 0) return std::nullopt;
  return Mark{rs.Value(0).toLongLong(), rs.Value(1).toLongLong()};
}

std::optional<SongChangeLog::Changes> SongChangeLog::Since(Connection& db, const Mark& since, std::size_t most) {
  const std::optional<Mark> now = MarkOf(db);
  if (!now || now->schemaVersion != since.schemaVersion || since.last > now->last) return std::nullopt;
  const std::int64_t logged = now->last - since.last;
  if (std::uint64_t(logged) > most) return std::nullopt;
  Changes changes;
  // Numbers are given one past the last and only the oldest are dropped: an
  // entry fewer than the numbers given since is one dropped (beyond kKept,
  // or by a tool).
  std::int64_t read = 0;
  for (auto rs = db.Query(QStringLiteral("SELECT song, CAST(album AS TEXT) FROM song_change WHERE seq > ?1"),
                          {QVariant::fromValue<qint64>(since.last)});
       !rs.AtEnd(); rs.MoveNext()) {
    if (++read > logged) return std::nullopt;
    if (!rs.IsNull(0)) changes.songs.push_back(rs.Value(0).toLongLong());
    if (!rs.IsNull(1)) changes.albumIds.push_back(rs.Utf8(1).toByteArray());
  }
  if (read != logged) return std::nullopt;
  SortOnce(changes.songs);
  SortOnce(changes.albumIds);
  return changes;
}

}  // namespace core::schema
