#include "upgrade/SourceCheck.h"

#include <QFile>
#include <QFileInfo>

#include "core/Schema.h"

namespace upgrade {

bool IsAccessJetFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(19);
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
