#pragma once
// The song database's tables, in one place: album, song, runalbum, runsong
// and list, with text affinity for every text column (so "0001" stays
// "0001") and the comparisons the library makes without regard to case
// (COLLATE NOCASE on the text columns). Two formats exist: the current one
// and the older one whose song table lacks the marks TimeStart/TimeStop.
// Everything that makes or inspects a song database goes through here.
#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

namespace core::schema {

enum class Format {
  Current,         // song has TimeStart and TimeStop
  Old,             // the format before the marks
  NotSongDatabase  // the tables are missing, or the file is no database at all
};

// The statements that create every table and index of a format, in order.
QStringList CreateStatements(Format format);
// Whether the database holds an index of that name.
bool HasIndex(platform::db::Connection& connection, const QString& name);
// Drops every index that needs a collation or function only our programs
// register (a stock SQLite tool could neither check the file nor change
// the table). A read-only file is left as it is. Returns how many went.
int DropIndexesNeedingOurFunctions(platform::db::Connection& connection);
// Creates what the song searches walk when it is missing (song_vote: play
// count order; song_name_key over the title's nameSortKey: Thai title order).
// A read-only database is left as it is, and a database busy with the other
// program is tried again next time: the searches then run slower, never
// fail. True when every index is there; the title order can be walked once
// no key is missing as well (NameSortKeysComplete).
bool EnsureSearchIndexes(platform::db::Connection& connection);
// Creates, when missing, what the manager's song list of one album walks
// (song_album_rows: an album's songs in code order, with what the list
// shows). Read-only or busy as above; true when it is there.
bool EnsureAlbumRowsIndex(platform::db::Connection& connection);
// Whether the title index is there and no song lacks its title key.
bool NameSortKeysComplete(platform::db::Connection& connection);
// NameSortKeysComplete; when keys are missing (songs added or retitled
// since, a library made elsewhere) begins filling them on a thread of its
// own (NameKeyFill.h) and returns false at once.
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
