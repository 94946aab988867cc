#pragma once
// A write that was killed half-way leaves a hot journal ("<file>-journal")
// beside the database. Only a read-write handle can roll it back; a
// read-only one fails on it, and the file may look truncated or damaged
// until it is rolled back.
#include <QString>

namespace platform::db {

// "<file>-journal"
QString JournalPath(const QString& databaseFile);

// Rolls back the journal of an interrupted write, if there is one, through a
// read-write handle (SQLite takes the file's lock for it). Nothing happens
// when there is no journal; a failure is left for the caller's own open to
// report. True when no journal is left.
bool RollBackInterruptedWrite(const QString& databaseFile);

}  // namespace platform::db
