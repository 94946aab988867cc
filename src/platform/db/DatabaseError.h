#pragma once
// How the database layer reports a failure: always err::DbFail, with a
// description that names the kind of failure first (the callers classify by
// it) and ends with SQLite's own text.
#include <QString>

struct sqlite3;

namespace platform::db {

enum class FailureKind {
  Missing,      // no such file, a folder, cannot open
  Corrupt,      // an SQLite file that is damaged or truncated
  NotDatabase,  // a file that is not an SQLite database (Access/Jet included)
  Io,           // disk or network I/O failure
  Other
};

// The classified description: "Could not find file '(unknown)'. ...",
// "The database file is corrupt: ...", "Not a song database: ...",
// "Disk or network I/O error: ...", or the detail alone.
QString FailureDescription(FailureKind kind, const QString& detail);

// Whether a failure's description says the file cannot be read as the
// database it should be: SQLite found it damaged (SQLITE_CORRUPT, or
// SQLITE_NOTADB for a file with its header), or it holds no SQLite database
// at all (cut short, empty, its header overwritten, other bytes). An
// Access/Jet file is another kind of file, not a damaged one.
bool DescribesDamage(const QString& description);

// Raises err::DbFail for an SQLite result code, classified by the code. With
// a handle the description is context, ": " and SQLite's message for it;
// without one it is the context alone (which then holds SQLite's message),
// or SQLite's text for the code.
[[noreturn]] void RaiseSqlite(sqlite3* db, int resultCode, const QString& context = {});

// Raises the classified failure of a file that cannot serve as a database,
// or returns when the file looks like an intact SQLite database: a missing
// file or a folder, an empty file, an Access/Jet file, a file without the
// SQLite header, a file shorter than its header says. The file is read
// through SQLite (DatabaseFileBytes.h): a descriptor of this code's own,
// once closed, would drop the locks this process's connections hold on it.
void CheckDatabaseFile(const QString& path);

}  // namespace platform::db
