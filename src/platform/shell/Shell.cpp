#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform::shell {

bool OpenFolder(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

bool OpenFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QList<QStringList> SoundSettingsCandidates() {
  return {{QStringLiteral("pavucontrol")},
          {QStringLiteral("pavucontrol-qt")},
          {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
          {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
          {QStringLiteral("xfce4-pulseaudio-plugin")},
          {QStringLiteral("qasmixer")},
          {QStringLiteral("gnome-alsamixer")}};
}

bool OpenSoundSettings() {
  for (const QStringList& candidate : SoundSettingsCandidates()) {
    const QString program = QStandardPaths::findExecutable(candidate.first());
    if (!program.isEmpty() && StartDetached(program, candidate.mid(1))) return true;
  }
  return false;
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) {
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments, workingFolder);
}

}  // namespace platform::shell
