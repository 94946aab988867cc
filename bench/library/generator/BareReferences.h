#pragma once
// The references the benchmarks measure our code beside, in the same binary:
// a statement run straight on SQLite (as the sqlite3 shell runs it, every
// column of every row read as text), one plain listing of a folder, and bare
// inserts with a stat per file.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace bench::library {

// Prepares, binds the texts, steps every row and reads every column; the rows.
int RunBareStatement(sqlite3* db, const QString& sql, const QStringList& params = {});

// The names in the folder, read with opendir/readdir; -1 when it cannot be read.
int ListFolderBare(const QString& folder);

// One transaction inserting a song row per file, each file stat-ed for its
// size, with one prepared statement; the rows written.
int InsertFilesBare(sqlite3* db, const QString& folder, const QStringList& names, const QString& albumId);

}  // namespace bench::library
