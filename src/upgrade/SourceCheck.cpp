#include "upgrade/SourceCheck.h"

#include <QFileInfo>

#include "core/Schema.h"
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
  switch (core::schema::FileFormat(path)) {
    case core::schema::Format::Old: return SourceFormat::OlderFormat;
    case core::schema::Format::Current: return SourceFormat::CurrentFormat;
    case core::schema::Format::NotSongDatabase: break;
  }
  return SourceFormat::NotSongDatabase;
}

}  // namespace upgrade
