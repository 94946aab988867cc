#include "upgrade/SourceCheck.h"

#include <QFileInfo>

#include "core/Schema.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseFileBytes.h"

namespace upgrade {

bool IsAccessJetFile(const QString& path) {
  // Read through SQLite: the file may be a library this process has open.
  const platform::db::DatabaseFileBytes file(path);
  const QByteArray head = file.Read(0, 19).value_or(QByteArray());
  return head.size() == 19 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

SourceFormat CheckSource(const QString& path) {
  if (!QFileInfo(path).isFile()) return SourceFormat::NotSongDatabase;
  if (IsAccessJetFile(path)) return SourceFormat::AccessJet;
  core::schema::Format format;
  try {
    // Only read: nothing is written into the source, a damaged one least of all.
    platform::db::Connection source;
    source.OpenFile(path);
    // The upgrade reads every page of the source: a page that does not read
    // would stop it half-way. The whole file is read once here, before
    // anything is asked or made.
    if (source.Scalar(QStringLiteral("PRAGMA quick_check(1)")).toString() != QLatin1String("ok"))
      return SourceFormat::Damaged;
    format = core::schema::DetectFormat(source);
  } catch (const platform::BasicError& e) {
    // A file without SQLite's header is some other file the user chose.
    const QString corrupt = platform::db::FailureDescription(platform::db::FailureKind::Corrupt, {});
    return e.description().contains(corrupt) ? SourceFormat::Damaged : SourceFormat::NotSongDatabase;
  }
  switch (format) {
    case core::schema::Format::Old: return SourceFormat::OlderFormat;
    case core::schema::Format::Current: return SourceFormat::CurrentFormat;
    case core::schema::Format::NotSongDatabase: break;
  }
  return SourceFormat::NotSongDatabase;
}

}  // namespace upgrade
