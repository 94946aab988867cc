#include "platform/db/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "platform/basic/BasicError.h"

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

quint32 BigEndian32(const QByteArray& bytes, int offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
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
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) Fail(FailureKind::Missing, path + QStringLiteral(": ") + file.errorString());
  const qint64 size = file.size();
  const QByteArray header = file.read(100);
  file.close();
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
  // The page count in the header is valid when its change counter matches;
  // a file shorter than that lost its end. A hot journal may still restore
  // it, so the check is left to SQLite then.
  quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = BigEndian32(header, 28);
  const bool countValid = BigEndian32(header, 24) == BigEndian32(header, 92);
  const QFileInfo journal(path + QStringLiteral("-journal"));
  if (countValid && pages > 0 && !(journal.exists() && journal.size() > 0) && size < qint64(pages) * pageSize)
    Fail(FailureKind::Corrupt, path + QStringLiteral(": the file is truncated (database disk image is malformed)"));
}

}  // namespace platform::db
