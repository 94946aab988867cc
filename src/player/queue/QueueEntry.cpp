/*
 * Implements cell access for a queue row, plus free helpers that read rows. Cells are counted from
 * 1: reading past the end gives an empty string and writing grows the list, so rows without start
 * and stop marks still work. QueueFilePath resolves a file in this order: the open path, then a
 * song id through SongFiles, then modMain::pathFileSong.
 */
#include "player/queue/QueueEntry.h"

#include "core/modMain.h"
#include "platform/fso/Fso.h"
#include "player/queue/SongFiles.h"

namespace player {

QString QueueEntry::cell(int column) const {
  return column >= 1 && column <= cells.size() ? cells.at(column - 1) : QString();
}

void QueueEntry::setCell(int column, const QString& text) {
  if (column < 1) return;
  while (cells.size() < column) cells.append(QString());
  cells[column - 1] = text;
}

QueueEntry QueueEntry::OpenedFile(int number, const QString& path) {
  return QueueEntry({QString::number(number), platform::FileSystem::GetBaseName(path), kOpenFileKey, path,
                     QStringLiteral("0"), QStringLiteral("0")});
}

QString QueueFilePath(const QString& fileKey, const QString& idOrPath) {
  if (fileKey.isEmpty()) return {};
  if (fileKey == kOpenFileKey) return idOrPath;
  const QString id = idOrPath.trimmed();
  if (!id.isEmpty()) {
    if (auto path = SongFiles::PathById(id)) return *path;
  }
  return modMain::pathFileSong(fileKey);
}

QString QueueCountText(int rows) {
  // For example, three rows give ": :  3 : :".
  return rows > 0 ? QStringLiteral(": :  %1 : :").arg(rows) : QStringLiteral(": :  0  : :");
}

bool IsPictureFile(const QString& path) {
  static const QStringList endings = {QStringLiteral("jpg"), QStringLiteral("JPG"), QStringLiteral("gif"),
                                      QStringLiteral("GIF"), QStringLiteral("BMP"), QStringLiteral("bmp")};
  for (const QString& e : endings)
    if (path.endsWith(e)) return true;
  return false;
}

}  // namespace player
