#pragma once
// Other programs the karaoke programs start: the desktop's file manager on a
// folder, the program that opens a file, and the desktop's sound volume
// settings. Each is started detached; nothing waits for it.
#include <QString>
#include <QStringList>

namespace platform::shell {

// Shows a folder in the desktop's file manager; false when the folder does
// not exist or no file manager answers.
bool OpenFolder(const QString& folder);
// Opens a file with the desktop's program for it; false when it cannot.
bool OpenFile(const QString& path);
// Starts the first sound volume program found on the PATH (PulseAudio and
// PipeWire volume controls, the GNOME or KDE sound settings, a mixer); false
// when there is none.
bool OpenSoundSettings();
// The volume programs tried, in order, as program and arguments.
QList<QStringList> SoundSettingsCandidates();
// Starts a program detached; false when it cannot start.
bool StartDetached(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {});

}  // namespace platform::shell
