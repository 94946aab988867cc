/*
 * Hands folders and files to the desktop's default applications and starts programs detached. The
 * volume mixer and sound settings are opened by trying a fixed list of programs in order.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform::shell {

bool OpenFolder(const QString& folder) {
  // Returns false without asking the desktop when the path is empty or is not a folder. A relative
  // path is resolved against the current working folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

bool OpenFile(const QString& path) {
  // The path has to exist, but it may be a file or a folder.
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

namespace {

// Starts the first candidate found on the PATH that starts.
bool StartFirstFound(const QList<QStringList>& candidates) {
  // The first item of a candidate is the program name and the rest are its arguments. A program
  // that is found but fails to start lets the next candidate be tried.
  for (const QStringList& candidate : candidates) {
    const QString program = QStandardPaths::findExecutable(candidate.first());
    if (!program.isEmpty() && StartDetached(program, candidate.mid(1))) return true;
  }
  return false;
}

}  // namespace

QList<QStringList> VolumeMixerCandidates() {
  return {{QStringLiteral("pavucontrol")},
          {QStringLiteral("pavucontrol-qt")},
          {QStringLiteral("pwvucontrol")},
          {QStringLiteral("qasmixer")},
          {QStringLiteral("gnome-alsamixer")},
          {QStringLiteral("xfce4-mixer")}};
}

QList<QStringList> SoundSettingsCandidates() {
  return {{QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
          {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
          {QStringLiteral("cinnamon-settings"), QStringLiteral("sound")},
          {QStringLiteral("mate-volume-control")}};
}

bool OpenVolumeMixer() { return StartFirstFound(VolumeMixerCandidates()); }

bool OpenSoundSettings() { return StartFirstFound(SoundSettingsCandidates()); }

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) {
  // An empty program name fails at once.
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments, workingFolder);
}

}  // namespace platform::shell
