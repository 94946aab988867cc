#pragma once
// Prepared statements kept for their next use, per open connection: a program
// that runs the same few statements row after row (an import registering
// thousands of files) prepares each once instead of once per row.
//
// A statement is taken out while a Recordset walks it and given back, reset
// and with its values unbound, when the Recordset closes. Only idle
// statements are kept, at most one per text and kMaxStatements per
// connection (the one unused the longest goes first). Forgetting a
// connection finalises its statements; a statement given back after that is
// finalised at once.
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db::statements {

constexpr int kMaxStatements = 64;

// Starts keeping statements of this open handle.
void Keep(sqlite3* db);
// Finalises what is kept for the handle (before it closes) and keeps no more.
void Forget(sqlite3* db);
// The idle statement of this text, taken out; nullptr when none is kept.
sqlite3_stmt* Take(sqlite3* db, const QString& sql);
// Resets the statement and keeps it for the next Take of the same text.
void GiveBack(sqlite3_stmt* statement, const QString& sql);
// How many statements are kept for the handle.
int Kept(sqlite3* db);

}  // namespace platform::db::statements
