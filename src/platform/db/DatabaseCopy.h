#pragma once
// Copies of a song database that leave the database itself untouched.
//
// BackupTo copies what an open connection sees through SQLite's backup API, so
// the copy is consistent even while other connections write. The Keep
// functions keep a database file that is about to be replaced (restore,
// upgrade) under a dated name: a damaged file or no database at all byte for
// byte (KeepCopy), an intact one through SQLite or its locked bytes; a kept
// copy has the file's owner, mode, ACL and extended attributes. Both write a hidden file beside the target
// (".<name>.XXXXXX.tmp", locked while written) that takes the target's name
// only once whole, so a kill leaves the target whole or absent, and an
// earlier file of that name as it was.
#include <QDateTime>
#include <QString>

struct sqlite3;

namespace platform::db {

class Connection;

// Writes the content of the open connection into target (replacing a file of
// that name once the copy is whole). The folder must exist; its temporary file
// is made through the shared file-system object, so an unwritable folder fails
// there. Raises (err::DbFail or the file error) and leaves no temporary file
// behind on failure; an existing target then stays as it was.
void BackupTo(Connection& source, const QString& target);

// Removes the hidden files that copies named "<prefix>..." killed in folder
// left (with their journals); a file another run is still writing stays.
void RemoveCopyLeftovers(const QString& folder, const QString& prefix);

// The name a kept copy of prefix takes in folder now:
// "<folder>/<prefix><yyyyMMdd-HHmmss>[-n].mdb", never an existing file's. The
// folder is made when needed, and the leftovers of earlier kept copies of
// that prefix go first. Raises 76 when the folder cannot be made.
QString NewKeptCopyPath(const QString& folder, const QString& prefix, const QDateTime& now);

// Keeps databaseFile byte for byte as "<folder>/<prefix><yyyyMMdd-HHmmss>[-n].mdb",
// creating the folder when needed, never over an existing file
// (NewKeptCopyPath); returns the kept path. For a damaged file or one that is
// no database: every byte of it, whatever SQLite makes of it, read through
// SQLite's own file (DatabaseFileBytes.h).
// The caller makes sure nobody writes the file meanwhile (it holds the
// file's lock exclusively). Raises on failure, leaving nothing behind.
QString KeepCopy(const QString& databaseFile, const QString& folder, const QString& prefix, const QDateTime& now);
// KeepCopy of what an open handle of databaseFile reads (its "main"
// database, through SQLite's backup API), for a caller that keeps writers
// out meanwhile. The handle must not be in a write transaction.
QString KeepCopyThrough(sqlite3* handle, const QString& databaseFile, const QString& folder, const QString& prefix,
                        const QDateTime& now);
// KeepCopy of a database in rollback mode whose file a handle holds under
// SQLite's exclusive lock: nothing can change it, so its bytes are the
// database. They are read through the handle's own file (a second
// descriptor of it, once closed, would drop the locks SQLite holds).
QString KeepLockedCopy(sqlite3* lockedHandle, const QString& databaseFile, const QString& folder,
                       const QString& prefix, const QDateTime& now);

}  // namespace platform::db
