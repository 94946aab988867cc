#pragma once
// The Windows event sounds fall silent while the player runs by renaming the
// sound folder <home drive>/WINDOWS/Media to Media_2, and come back at quit.
// The home drive is the registry store's HOMEDRIVE: on a Linux desktop it is
// absent, and then nothing is renamed. Only an absolute folder other than "/"
// counts as a home drive, so a rename never reaches the root of the system.
#include <QString>

namespace platform::tweaks {

QString SoundFolder(const QString& homeDrive);          // "" without a usable home drive
QString SilencedSoundFolder(const QString& homeDrive);  // ... Media_2

// Renames Media to Media_2 when Media exists; raises the file system's error
// when the rename fails (both folders present, for one).
void SilenceSystemSounds(const QString& homeDrive);
// Renames Media_2 back to Media when Media_2 exists; raises on failure.
void RestoreSystemSounds(const QString& homeDrive);

}  // namespace platform::tweaks
