#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantList>
#include <memory>
#include <sqlite3.h>

#include "core/NameKeyFill.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"
#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"

namespace core::schema {
namespace {

const char* const kAlbum =
    "CREATE TABLE album (id TEXT COLLATE NOCASE, nameAlbum TEXT COLLATE NOCASE, curDate TEXT, "
    "typeSong TEXT COLLATE NOCASE, groupSong TEXT COLLATE NOCASE, memmo TEXT COLLATE NOCASE, "
    "pathFile TEXT COLLATE NOCASE)";
const char* const kSongOld =
    "CREATE TABLE song (id TEXT COLLATE NOCASE, idAlbum TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, "
    "namesong TEXT COLLATE NOCASE, sizeFile TEXT, Memmo TEXT COLLATE NOCASE, pathFileTo TEXT COLLATE NOCASE, "
    "vote INTEGER";
const char* const kSongMarks = ", TimeStart TEXT(50), TimeStop TEXT(50)";
const char* const kRunAlbum = "CREATE TABLE runalbum (album TEXT COLLATE NOCASE)";
const char* const kRunSong = "CREATE TABLE runsong ([group] TEXT COLLATE NOCASE, idRun TEXT COLLATE NOCASE)";
const char* const kList = "CREATE TABLE list (runno INTEGER, id TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE)";
const char* const kIndexes[] = {
    "CREATE INDEX album_id ON album (id)",
    "CREATE INDEX song_id ON song (id)",
    "CREATE INDEX song_idAlbum ON song (idAlbum)",
    "CREATE INDEX song_pathFileTo ON song (pathFileTo)",
};
// The orders the song searches walk instead of sorting the whole library:
// the all-songs list by play count, and titles in Thai order carrying the
// columns the list search tests (code, title, artist, album). Thai order is
// kept as plain bytes (nameSortKey, made by thai_sort_key() from the title)
// so that the file needs nothing only our programs register: any SQLite
// tool can check it and change song. A title changed by any program or tool
// loses its key (the trigger, plain SQL) and a row added elsewhere has none;
// our programs walk the order only once no key is missing, and fill the
// missing ones aside (NameKeyFill.h).
const char* const kNameKeyColumn = "ALTER TABLE song ADD COLUMN nameSortKey BLOB";
const char* const kNameKeyTrigger =
    "CREATE TRIGGER song_name_sort_key_stale AFTER UPDATE OF name ON song "
    "WHEN NEW.name IS NOT OLD.name COLLATE BINARY "
    "BEGIN UPDATE song SET nameSortKey = NULL WHERE rowid = NEW.rowid; END";
// The title index also carries what the player's start reads of every song
// (file and marks), so that the start reads the index alone.
const char* const kSearchIndexes[][2] = {
    {"song_vote", "CREATE INDEX IF NOT EXISTS song_vote ON song (vote DESC, id)"},
    {"song_name_key", "CREATE INDEX IF NOT EXISTS song_name_key ON song (nameSortKey, id, name, namesong, idAlbum, "
                      "pathFileTo, TimeStart, TimeStop)"},
    // The manager's lists, answered from the index alone: the played songs by
    // play count (only they are indexed), and a title prefix with the columns
    // the find list shows. Built-in collations only, so any SQLite tool can
    // still check and change the file.
    {"song_vote_played",
     "CREATE INDEX IF NOT EXISTS song_vote_played ON song (vote DESC, id, name, sizeFile, namesong, idAlbum, "
     "pathFileTo) WHERE NOT (vote = 0)"},
    {"song_name_prefix",
     "CREATE INDEX IF NOT EXISTS song_name_prefix ON song (name COLLATE NOCASE, id, namesong, sizeFile, pathFileTo, "
     "idAlbum)"},
    // The album of each listed song (its name and folder) found in the index
    // alone, without a second look into the album table per song.
    {"album_shown", "CREATE INDEX IF NOT EXISTS album_shown ON album (id, nameAlbum, pathFile)"},
};
constexpr int kTitleIndex = 1;  // song_name_key in kSearchIndexes
bool IsTitleIndex(const char* name) { return QByteArray(name) == kSearchIndexes[kTitleIndex][0]; }
// The same for a song table without the marks.
const char* const kOldNameKeyIndex =
    "CREATE INDEX IF NOT EXISTS song_name_key ON song (nameSortKey, id, name, namesong, idAlbum, pathFileTo)";
// The manager's song list of an album: its songs in code order with what the
// list shows, read from the index alone (made by the manager only: the
// player never lists an album so).
const char* const kAlbumRowsIndex =
    "CREATE INDEX IF NOT EXISTS song_album_rows ON song (idAlbum, id, name, namesong, sizeFile, pathFileTo, "
    "TimeStart, TimeStop)";
const char* const kOldAlbumRowsIndex =
    "CREATE INDEX IF NOT EXISTS song_album_rows ON song (idAlbum, id, name, namesong, sizeFile, pathFileTo)";

bool HasNameKeyColumn(platform::db::Connection& connection) {
  return connection
             .Scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('song') WHERE name = 'nameSortKey'"))
             .toLongLong() > 0;
}

bool HasTrigger(platform::db::Connection& connection, const QString& name) {
  return connection
             .Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?1"), {name})
             .toLongLong() > 0;
}

bool IsReadOnly(platform::db::Connection& connection) {
  return sqlite3_db_readonly(connection.Handle(), "main") == 1;
}

bool SetError(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

QStringList CreateStatements(Format format) {
  if (format == Format::NotSongDatabase) return {};
  QString song = QString::fromLatin1(kSongOld);
  if (format == Format::Current) song += QString::fromLatin1(kSongMarks);
  song += QLatin1Char(')');
  QStringList statements{QString::fromLatin1(kAlbum), song, QString::fromLatin1(kRunAlbum),
                         QString::fromLatin1(kRunSong), QString::fromLatin1(kList)};
  for (const char* index : kIndexes) statements << QString::fromLatin1(index);
  if (format == Format::Current) {
    statements << QString::fromLatin1(kNameKeyColumn) << QString::fromLatin1(kNameKeyTrigger);
    for (const auto& index : kSearchIndexes) statements << QString::fromLatin1(index[1]);
    statements << QString::fromLatin1(kAlbumRowsIndex);
  }
  return statements;
}

bool HasIndex(platform::db::Connection& connection, const QString& name) {
  return connection
             .Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1"), {name})
             .toLongLong() > 0;
}

int DropIndexesNeedingOurFunctions(platform::db::Connection& connection) {
  if (IsReadOnly(connection)) return 0;
  // Our collation, or a function only our programs register.
  static const QRegularExpression ours(QStringLiteral(R"(COLLATE\s*["'`\[]?THAI\b|\b(val|thai_sort_key)\s*\()"),
                                       QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  auto rows = connection.Query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index'"));
  for (; !rows.AtEnd(); rows.MoveNext())
    if (ours.match(rows.Value(1).toString()).hasMatch()) names << rows.Value(0).toString();
  rows.Close();
  int dropped = 0;
  for (const QString& name : names) {
    try {
      const QString quoted = QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""));
      connection.Execute(QStringLiteral("DROP INDEX IF EXISTS \"") + quoted + QLatin1Char('"'));
      ++dropped;
    } catch (const platform::BasicError&) {
      // Busy with the other program: the next opening drops it.
    }
  }
  return dropped;
}

namespace {

// The names of the table and triggers that logged the song list's changes
// in libraries of earlier releases.
const char* const kRetiredChangeLogTriggers[] = {"song_change_song_insert",  "song_change_song_delete",
                                                 "song_change_song_update",  "song_change_album_insert",
                                                 "song_change_album_delete", "song_change_album_update"};
const char* const kRetiredChangeLogTable = "song_change";

bool HoldsRetiredChangeLog(platform::db::Connection& connection) {
  QVariantList names{QString::fromLatin1(kRetiredChangeLogTable)};
  QStringList marks{QStringLiteral("?1")};
  for (const char* trigger : kRetiredChangeLogTriggers) {
    names << QString::fromLatin1(trigger);
    marks << QStringLiteral("?%1").arg(names.size());
  }
  const QString sql = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)").arg(marks.join(", "));
  return connection.Scalar(sql, names).toLongLong() > 0;
}

// EnsureSearchIndexes without the retired change log's removal.
bool MakeSearchIndexes(platform::db::Connection& connection) {
  const QString trigger = QStringLiteral("song_name_sort_key_stale");
  // The title index is the fill's to make (FillNameSortKeys).
  bool all = HasNameKeyColumn(connection) && HasTrigger(connection, trigger);
  for (const auto& index : kSearchIndexes)
    all = all && (IsTitleIndex(index[0]) || HasIndex(connection, QString::fromLatin1(index[0])));
  if (all) return true;
  // A read-only file keeps working without them, only slower.
  if (IsReadOnly(connection)) return false;
  try {
    platform::db::Transaction transaction(connection);
    if (!HasNameKeyColumn(connection)) connection.Execute(QString::fromLatin1(kNameKeyColumn));
    if (!HasTrigger(connection, trigger)) {
      // Keys made while no trigger watched the titles may be stale: cleared,
      // and the title index with them (the fill makes it again).
      connection.Execute(QString::fromLatin1(kNameKeyTrigger));
      DropTitleIndex(connection);
      connection.Execute(QStringLiteral("UPDATE song SET nameSortKey = NULL WHERE nameSortKey IS NOT NULL"));
    }
    transaction.Commit();
    for (const auto& index : kSearchIndexes) {
      if (IsTitleIndex(index[0]) || HasIndex(connection, QString::fromLatin1(index[0]))) continue;
      connection.Execute(QString::fromLatin1(index[1]));
    }
  } catch (const platform::BasicError&) {
    // Busy with the other program, or full: the next search tries again.
    return false;
  }
  return true;
}

}  // namespace

bool EnsureSearchIndexes(platform::db::Connection& connection) {
  if (!MakeSearchIndexes(connection)) return false;
  DropRetiredChangeLog(connection);
  return true;
}

namespace {

// The one-number answer of a statement without values, -1 when it fails.
sqlite3_int64 Number(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_int64 number = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    number = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return number;
}

// SQLite's sequence table, when the log's AUTOINCREMENT is what made it: it
// holds no row once the log is gone and no table left counts with it. SQLite
// never drops that table itself (nor lets a DROP TABLE name it), so it is
// named as an ordinary table in the schema, the schema read again, and
// dropped as any table is, its pages freed. A name that is taken, or a step
// SQLite refuses (a connection that keeps its schema from being written),
// leaves it as it was: an empty table, where the log itself must go.
bool DropSequenceTableLeftByLog(sqlite3* db) {
  const sqlite3_int64 left = Number(db,
      "SELECT (SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence') "
      "   AND NOT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%') "
      "   AND (SELECT count(*) FROM sqlite_master WHERE name = 'tunora_sequence_left') = 0");
  if (left != 1) return left == 0;
  if (Number(db, "SELECT count(*) FROM sqlite_sequence") != 0) return true;
  if (sqlite3_exec(db, "SAVEPOINT sequence_table", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  const bool renamed =
      sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(db,
                   "UPDATE sqlite_master SET name = 'tunora_sequence_left', tbl_name = 'tunora_sequence_left', "
                   "sql = 'CREATE TABLE tunora_sequence_left(name,seq)' WHERE name = 'sqlite_sequence'",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  // Schema writing off again, and the schema read anew, however it went.
  const bool reread = sqlite3_exec(db, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr) == SQLITE_OK;
  const bool dropped =
      renamed && reread && sqlite3_exec(db, "DROP TABLE tunora_sequence_left", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!dropped) sqlite3_exec(db, "ROLLBACK TO sequence_table", nullptr, nullptr, nullptr);
  return sqlite3_exec(db, "RELEASE sequence_table", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool DropRetiredChangeLogWithin(sqlite3* db) {
  const QByteArray logged = QByteArrayLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                            kRetiredChangeLogTable + '\'';
  const sqlite3_int64 hadLog = Number(db, logged.constData());
  if (hadLog < 0) return false;
  for (const char* trigger : kRetiredChangeLogTriggers) {
    const QByteArray drop = QByteArrayLiteral("DROP TRIGGER IF EXISTS ") + trigger;
    if (sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  }
  const QByteArray drop = QByteArrayLiteral("DROP TABLE IF EXISTS ") + kRetiredChangeLogTable;
  return sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
         (hadLog == 0 || DropSequenceTableLeftByLog(db));
}

bool DropRetiredChangeLog(platform::db::Connection& connection) {
  if (!HoldsRetiredChangeLog(connection)) return true;
  if (IsReadOnly(connection)) return false;
  try {
    // Never waiting for another program: a busy library drops it at a later opening.
    return connection.UnlessLocked([&] {
      platform::db::Transaction transaction(connection);
      if (!DropRetiredChangeLogWithin(connection.Handle()))
        platform::Raise(platform::err::DbFail, QString::fromUtf8(sqlite3_errmsg(connection.Handle())));
      transaction.Commit();
    });
  } catch (const platform::BasicError&) {
    // Full, or refused: the next opening tries again.
    return false;
  }
}

void CreateTitleIndex(platform::db::Connection& connection) {
  const bool marks = DetectFormat(connection) == Format::Current;
  connection.Execute(QString::fromLatin1(marks ? kSearchIndexes[kTitleIndex][1] : kOldNameKeyIndex));
}

void DropTitleIndex(platform::db::Connection& connection) {
  connection.Execute(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(kSearchIndexes[kTitleIndex][0]));
}

bool EnsureAlbumRowsIndex(platform::db::Connection& connection) {
  if (HasIndex(connection, QStringLiteral("song_album_rows"))) return true;
  if (IsReadOnly(connection)) return false;
  try {
    const bool marks = DetectFormat(connection) == Format::Current;
    connection.Execute(QString::fromLatin1(marks ? kAlbumRowsIndex : kOldAlbumRowsIndex));
  } catch (const platform::BasicError&) {
    return false;  // busy with the other program, or full: the next list tries again
  }
  return true;
}

bool NameSortKeysComplete(platform::db::Connection& connection) {
  // Keys are trusted only while the trigger watches the titles.
  if (!HasIndex(connection, QStringLiteral("song_name_key")) ||
      !HasTrigger(connection, QStringLiteral("song_name_sort_key_stale")))
    return false;
  // The missing keys sort first in the index: none missing is one look.
  return connection.Scalar(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM song WHERE nameSortKey IS NULL)"))
             .toLongLong() != 0;
}

bool FillNameSortKeys(platform::db::Connection& connection) {
  if (NameSortKeysComplete(connection)) return true;
  if (IsReadOnly(connection)) return false;
  // A tool dropped the trigger since: made again first (the keys kept
  // meanwhile cleared). The fill makes the title index once the keys are in.
  if (!EnsureSearchIndexes(connection)) return false;
  NameKeyFill::Start(connection.FilePath());
  return false;
}

QStringList TitleKeyColumnStatements(bool keyColumnThere) {
  QStringList statements;
  if (!keyColumnThere) statements << QString::fromLatin1(kNameKeyColumn);
  statements << QStringLiteral("DROP TRIGGER IF EXISTS song_name_sort_key_stale") << QString::fromLatin1(kNameKeyTrigger)
             // An earlier title index may lack the marks' columns.
             << QStringLiteral("DROP INDEX IF EXISTS song_name_key");
  return statements;
}

QStringList SearchIndexStatements() {
  QStringList statements;
  for (const auto& index : kSearchIndexes) statements << QString::fromLatin1(index[1]);
  statements << QString::fromLatin1(kAlbumRowsIndex);
  return statements;
}

QStringList AddMarkColumnsStatements() {
  // SQLite adds one column per statement.
  return {QStringLiteral("ALTER TABLE song ADD COLUMN TimeStart TEXT(50)"),
          QStringLiteral("ALTER TABLE song ADD COLUMN TimeStop TEXT(50)")};
}

bool CreateDatabase(const QString& file, Format format, QString* error) {
  if (format == Format::NotSongDatabase) return SetError(error, QStringLiteral("No format given"));
  const QFileInfo info(file);
  if (info.exists()) return SetError(error, file + QStringLiteral(": the file already exists"));
  if (!info.absoluteDir().exists()) return SetError(error, info.absolutePath() + QStringLiteral(": no such folder"));

  // Built under a hidden name (".<name>.XXXXXX", as a replacement of the
  // database names its new file, so that the next one clears what a killed
  // run left) and given the file's name when complete.
  std::unique_ptr<platform::TemporaryFile> temp;
  try {
    temp = platform::fso().CreateTemporaryFile(info.absolutePath(), QStringLiteral(".") + info.fileName() +
                                                                        QLatin1Char('.'), QString());
  } catch (const platform::BasicError& e) {
    return SetError(error, file + QStringLiteral(": ") + e.description());
  }
  const QString tempPath = temp->path();

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(tempPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  QString failure;
  if (rc == SQLITE_OK) rc = platform::db::RegisterSqlFunctions(db);
  if (rc == SQLITE_OK) {
    QStringList statements = CreateStatements(format);
    statements.prepend(QStringLiteral("BEGIN"));
    statements << QStringLiteral("COMMIT");
    for (const QString& statement : statements) {
      char* message = nullptr;
      rc = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message);
      if (rc != SQLITE_OK) {
        failure = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        break;
      }
    }
  } else {
    failure = QString::fromUtf8(sqlite3_errstr(rc));
  }
  sqlite3_close_v2(db);
  if (!failure.isEmpty()) return SetError(error, file + QStringLiteral(": ") + failure);
  // Never over a file that appeared meanwhile.
  try {
    temp->Publish(file, false);
  } catch (const platform::BasicError& e) {
    if (e.number() == platform::err::FileAlreadyExists) return SetError(error, file + QStringLiteral(": the file already exists"));
    return SetError(error, file + QStringLiteral(": ") + e.description());
  }
  return true;
}

Format DetectFormat(platform::db::Connection& connection) {
  const auto hasTable = [&](const char* name) {
    return connection
               .Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                      "COLLATE NOCASE"),
                       {QString::fromLatin1(name)})
               .toLongLong() > 0;
  };
  for (const char* table : {"album", "song", "runalbum", "runsong"}) {
    if (!hasTable(table)) return Format::NotSongDatabase;
  }
  int marks = 0;
  auto columns = connection.Query(QStringLiteral("PRAGMA table_info(song)"));
  for (; !columns.AtEnd(); columns.MoveNext()) {
    const QString name = columns.Value(QStringLiteral("name")).toString();
    if (name.compare(QLatin1String("TimeStart"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("TimeStop"), Qt::CaseInsensitive) == 0)
      ++marks;
  }
  return marks == 2 ? Format::Current : Format::Old;
}

Format FileFormat(const QString& file) {
  try {
    platform::db::Connection connection;
    connection.OpenFile(file);
    return DetectFormat(connection);
  } catch (const platform::BasicError&) {
    return Format::NotSongDatabase;
  }
}

QString FormatName(Format format) {
  switch (format) {
    case Format::Current: return QStringLiteral("current");
    case Format::Old: return QStringLiteral("old");
    case Format::NotSongDatabase: break;
  }
  return QStringLiteral("not a song database");
}

}  // namespace core::schema
