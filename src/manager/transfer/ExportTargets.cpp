/*
 * Builds the places the export writes to. It makes a job name from the current time, checks that a
 * name can be one folder name, and joins the job folder under the export folder. It also makes
 * each song's file name from its position, title and artist, with the title and artist part fitted
 * to the bytes left under 255.
 */
#include "manager/transfer/ExportTargets.h"

#include "library/FileNameParts.h"
#include "platform/basic/Basic.h"

namespace manager {

QString ExportJobName(const QDateTime& now) {
  // Date part then time part, 24-hour, giving ten digits with no separators.
  return now.toString(QStringLiteral("ddMMyy")) + now.toString(QStringLiteral("HHmm"));
}

bool IsSingleFolderName(const QString& jobName) {
  if (jobName.trimmed().isEmpty()) return false;
  if (jobName == QStringLiteral(".") || jobName == QStringLiteral("..")) return false;
  return !jobName.contains(QLatin1Char('/')) && !jobName.contains(QChar(0));
}

QString ExportJobFolder(const QString& exportFolder, const QString& jobName) {
  QString folder = exportFolder;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + jobName + QLatin1Char('/');
}

QString ExportTargetName(int position, const QString& title, const QString& artist) {
  const QString number = platform::basic::Format(position, QStringLiteral("##00"));
  QString middle = library::CleanFileNamePart(title) + QLatin1Char('_') + library::CleanFileNamePart(artist);
  while (middle.startsWith(QLatin1Char('.'))) middle.remove(0, 1);
  const QString suffix = QStringLiteral(".dat");
  // Bytes left for the middle after the number, its dot and ".dat": for "03", 255 - 2 - 1 - 4 =
  // 248.
  const int room = 255 - number.toUtf8().size() - 1 - suffix.size();
  middle = library::FitFileNameBytes(middle, room);
  QString name = number + QLatin1Char('.') + middle + suffix;
  while (name.contains(QStringLiteral(".."))) name.replace(QStringLiteral(".."), QStringLiteral("."));
  return name;
}

}  // namespace manager
