/*
 * Derives the sound folder and its renamed twin from a home-drive path, and moves one onto the
 * other through fso(). Every path goes through UsableDrive, whose "" makes each function return
 * without touching anything.
 */
#include "platform/tweaks/SystemSounds.h"

#include "platform/fso/Fso.h"

namespace platform::tweaks {

namespace {
// Trailing slashes are dropped first. "/mnt/c//" becomes "/mnt/c", and "///" shrinks to "/" and is
// refused. "C:" is refused because it does not start with '/'.
QString UsableDrive(QString homeDrive) {
  while (homeDrive.size() > 1 && homeDrive.endsWith(QLatin1Char('/'))) homeDrive.chop(1);
  if (!homeDrive.startsWith(QLatin1Char('/')) || homeDrive == QStringLiteral("/")) return {};
  return homeDrive;
}
}  // namespace

QString SoundFolder(const QString& homeDrive) {
  const QString drive = UsableDrive(homeDrive);
  return drive.isEmpty() ? QString() : drive + QStringLiteral("/WINDOWS/Media");
}

QString SilencedSoundFolder(const QString& homeDrive) {
  const QString folder = SoundFolder(homeDrive);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("_2");
}

void SilenceSystemSounds(const QString& homeDrive) {
  const QString folder = SoundFolder(homeDrive);
  // Nothing moves unless the folder exists, so a second call after silencing does nothing.
  if (folder.isEmpty() || !fso().FolderExists(folder)) return;
  fso().MoveFolder(folder, SilencedSoundFolder(homeDrive));
}

void RestoreSystemSounds(const QString& homeDrive) {
  const QString silenced = SilencedSoundFolder(homeDrive);
  if (silenced.isEmpty() || !fso().FolderExists(silenced)) return;
  fso().MoveFolder(silenced, SoundFolder(homeDrive));
}

}  // namespace platform::tweaks
