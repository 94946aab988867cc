#pragma once
// Other programs the karaoke programs start: the desktop's file manager on a
// folder, the program that opens a file, a volume mixer and the desktop's
// sound settings. Each is started detached; nothing waits for it, and each
// begins with the open-file limit the session gave this program (see
// RaiseOpenFileLimit).
#include <QString>
#include <QStringList>

namespace platform::shell {

// Shows a folder in the desktop's file manager; false when the folder does
// not exist or no file manager answers.
bool OpenFolder(const QString& folder);
// Opens a file with the desktop's program for it; false when it cannot.
bool OpenFile(const QString& path);
// Starts the first volume mixer found on the PATH (the PulseAudio or
// PipeWire volume controls, an ALSA mixer); false when there is none.
bool OpenVolumeMixer();
// Starts the first of the desktops' sound settings found on the PATH (GNOME,
// KDE Plasma, Cinnamon, MATE); false when there is none or it cannot start.
bool OpenSoundSettings();
// The programs tried, in order, as program and arguments.
QList<QStringList> VolumeMixerCandidates();
QList<QStringList> SoundSettingsCandidates();
// Starts a program detached; false when it cannot start.
bool StartDetached(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {});

}  // namespace platform::shell
