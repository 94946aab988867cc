#pragma once
// The song database's tables, in one place: album, song, runalbum, runsong
// and list, with text affinity for every text column (so "0001" stays
// "0001") and the comparisons the library makes without regard to case
// (COLLATE NOCASE on the text columns). Two formats exist: the current one
// and the older one whose song table lacks the marks TimeStart/TimeStop.
// Everything that makes or inspects a song database goes through here.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace platform::db {
class Connection;
}

namespace core::schema {

enum class Format {
  Current,         // song has TimeStart and TimeStop
  Old,             // the format before the marks
  NotSongDatabase  // the tables are missing, or the file is no database at all
};

// The statements that create every table, index and trigger of a format,
// in order.
QStringList CreateStatements(Format format);
// Whether the database holds an index of that name.
bool HasIndex(platform::db::Connection& connection, const QString& name);
// Drops every index that needs a collation or function only our programs
// register (a stock SQLite tool could neither check the file nor change
// the table). A read-only file is left as it is. Returns how many went.
int DropIndexesNeedingOurFunctions(platform::db::Connection& connection);
// Creates what the song searches walk when it is missing (song_vote: play
// count order; the manager's lists' indexes), the title key column and its
// trigger, and drops the song change log of earlier releases
// (DropRetiredChangeLog). The title index (song_name_key over the title's
// nameSortKey: Thai title order) is left to the title-key fill
// (FillNameSortKeys), which makes it once the keys are in: one sorted build
// rather than every key written into it at its own place. A read-only
// database is left as it is, and a database busy with the other program is
// tried again next time: the searches then run slower, never fail. True
// when every one of them is there (the retired log aside); the title order can be
// walked once the title index is there and no key is missing
// (NameSortKeysComplete).
bool EnsureSearchIndexes(platform::db::Connection& connection);
// The title index made when missing, or dropped, each in one statement of
// its own; BasicError when the database is busy or full.
void CreateTitleIndex(platform::db::Connection& connection);
void DropTitleIndex(platform::db::Connection& connection);
// Earlier releases kept a log of the song list's changes in the library
// (the table song_change and its triggers song_change_*, and SQLite's
// sequence table its AUTOINCREMENT made). DropRetiredChangeLogWithin drops
// whatever of it a library holds, within the caller's write transaction on
// `db`, and changes nothing else; false when a step fails (the caller rolls
// back). DropRetiredChangeLog does so in a transaction of its own where
// there is something to drop, without waiting for another program's lock:
// a read-only library is left as it is, and a busy one is tried again at
// its next opening (false in both cases).
bool DropRetiredChangeLogWithin(sqlite3* db);
bool DropRetiredChangeLog(platform::db::Connection& connection);
// Creates, when missing, what the manager's song list of one album walks
// (song_album_rows: an album's songs in code order, with what the list
// shows). Read-only or busy as above; true when it is there.
bool EnsureAlbumRowsIndex(platform::db::Connection& connection);
// Whether the title index is there and no song lacks its title key.
bool NameSortKeysComplete(platform::db::Connection& connection);
// NameSortKeysComplete; when keys or the title index are missing (songs
// added or retitled since, a library made elsewhere, a fill cut short)
// begins filling them on a thread of its own (NameKeyFill.h), which makes
// the title index too, and returns false at once.
bool FillNameSortKeys(platform::db::Connection& connection);

// The statements that bring an old-format song table to the current format.
QStringList AddMarkColumnsStatements();
// For a library made outside our connections, brought to the current format
// in three steps: these statements give the song table the title key column
// (unless it is there) and its trigger and drop an earlier title index; the
// caller then fills every song's key (thai_sort_key() of its title); last,
// SearchIndexStatements() build the search indexes over the filled keys
// (built once from sorted keys rather than updated row by row).
QStringList TitleKeyColumnStatements(bool keyColumnThere);
QStringList SearchIndexStatements();

// Makes a new, empty song database. The file must not exist; it appears
// whole or not at all. On failure returns false and says why in *error.
bool CreateDatabase(const QString& file, Format format, QString* error = nullptr);

// The format of an open database, or of a file (NotSongDatabase when the
// file cannot be opened).
Format DetectFormat(platform::db::Connection& connection);
Format FileFormat(const QString& file);

QString FormatName(Format format);  // "current", "old", "not a song database"

}  // namespace core::schema
