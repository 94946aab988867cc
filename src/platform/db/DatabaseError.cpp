#include "platform/db/DatabaseError.h"

#include <QFileInfo>
#include <sqlite3.h>

#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseFileBytes.h"

namespace platform::db {
namespace {

FailureKind KindOf(int resultCode) {
  switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN: return FailureKind::Missing;
    case SQLITE_CORRUPT: return FailureKind::Corrupt;
    case SQLITE_NOTADB: return FailureKind::NotDatabase;
    case SQLITE_IOERR: return FailureKind::Io;
    default: return FailureKind::Other;
  }
}

[[noreturn]] void Fail(FailureKind kind, const QString& detail) {
  Raise(err::DbFail, FailureDescription(kind, detail));
}

}  // namespace

QString FailureDescription(FailureKind kind, const QString& detail) {
  switch (kind) {
    case FailureKind::Missing: return QStringLiteral("Could not find file '(unknown)'. ") + detail;
    case FailureKind::Corrupt: return QStringLiteral("The database file is corrupt: ") + detail;
    case FailureKind::NotDatabase: return QStringLiteral("Not a song database: ") + detail;
    case FailureKind::Io: return QStringLiteral("Disk or network I/O error: ") + detail;
    case FailureKind::Other: break;
  }
  return detail;
}

bool DescribesDamage(const QString& description) {
  if (description.contains(FailureDescription(FailureKind::Corrupt, {}))) return true;
  // SQLite's own words, where a message reaches the caller unclassified.
  if (description.contains(QStringLiteral("database disk image is malformed"))) return true;
  const bool noDatabase = description.contains(FailureDescription(FailureKind::NotDatabase, {})) ||
                          description.contains(QStringLiteral("file is not a database"));
  return noDatabase && !description.contains(QStringLiteral("Access/Jet"));
}

void RaiseSqlite(sqlite3* db, int resultCode, const QString& context) {
  // Without a handle the caller has kept SQLite's message in the context
  // (the handle or statement is gone by now): it is said once.
  QString detail;
  if (db) {
    detail = QString::fromUtf8(sqlite3_errmsg(db));
    if (!context.isEmpty()) detail = context + QStringLiteral(": ") + detail;
  } else {
    detail = context.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode)) : context;
  }
  FailureKind kind = KindOf(resultCode);
  // Without a header check SQLite calls a non-database "not a database";
  // CheckDatabaseFile has already told those apart, so what is left with
  // the SQLite header is a damaged file.
  if (kind == FailureKind::NotDatabase) kind = FailureKind::Corrupt;
  Fail(kind, detail);
}

void CheckDatabaseFile(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || info.isDir())
    Fail(FailureKind::Missing, path + QStringLiteral(": unable to open database file"));
  const DatabaseFileBytes file(path);
  if (!file.IsOpen())
    Fail(FailureKind::Missing, path + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(file.Handle())));
  const qint64 size = file.Size();
  const QByteArray header = file.Read(0, 100).value_or(QByteArray());
  if (size == 0) Fail(FailureKind::Corrupt, path + QStringLiteral(": the file is empty"));
  if (header.size() >= 19 && (header.mid(4, 15) == "Standard Jet DB" || header.mid(4, 15) == "Standard ACE DB"))
    Fail(FailureKind::NotDatabase, path + QStringLiteral(" is an Access/Jet database, not an SQLite one"));
  static const QByteArray kMagic("SQLite format 3\0", 16);
  if (!header.startsWith(kMagic)) {
    // A file cut short inside the header still starts like one.
    if (header.size() < 16 && kMagic.startsWith(header))
      Fail(FailureKind::Corrupt, path + QStringLiteral(": the file is truncated"));
    Fail(FailureKind::NotDatabase, path + QStringLiteral(": file is not a database"));
  }
  if (header.size() < 100) Fail(FailureKind::Corrupt, path + QStringLiteral(": the file is truncated"));
  // A file shorter than its header says lost its end. Judged under SQLite's
  // read lock (the header read, nothing more), taken without waiting: a file
  // another program is writing, or one with a journal still to roll back,
  // is left to the open's own reads. SQLite itself refuses a file shorter
  // than its header under that lock ("malformed"): the length then only
  // tells what to call it.
  const int read = sqlite3_exec(file.Handle(), "BEGIN; PRAGMA schema_version", nullptr, nullptr, nullptr);
  const bool judged = read == SQLITE_OK || (sqlite3_extended_errcode(file.Handle()) & 0xff) == SQLITE_CORRUPT;
  const FileLength length = judged ? LengthAgainstHeader(file, path) : FileLength::Unknown;
  sqlite3_exec(file.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  if (length == FileLength::ShorterThanHeader)
    Fail(FailureKind::Corrupt, path + QStringLiteral(": the file is truncated (database disk image is malformed)"));
}

}  // namespace platform::db
