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
// Creates the indexes the song searches walk (song_vote: play count order;
// song_name_thai: Thai title order) when they are missing. A read-only
// database is left as it is, and a database busy with the other program is
// tried again next time: the searches then run slower, never fail. True when
// both exist afterwards.
bool EnsureSearchIndexes(platform::db::Connection& connection);

// The statements that bring an old-format song table to the current format.
QStringList AddMarkColumnsStatements();

// Makes a new, empty song database. The file must not exist; it appears
// whole or not at all. On failure returns false and says why in *error.
bool CreateDatabase(const QString& file, Format format, QString* error = nullptr);

// The format of an open database, or of a file (NotSongDatabase when the
// file cannot be opened).
Format DetectFormat(platform::db::Connection& connection);
Format FileFormat(const QString& file);

QString FormatName(Format format);  // "current", "old", "not a song database"

}  // namespace core::schema
