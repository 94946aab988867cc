#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/shell/Shell.h"

namespace {

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { urls << url; }

 public:
  QList<QUrl> urls;
};

TEST(Shell, FoldersAndFilesGoToTheDesktopsHandler) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("เพลง.mp3"));
  QFile(file).open(QIODevice::WriteOnly);

  EXPECT_TRUE(platform::shell::OpenFolder(dir.path()));
  EXPECT_TRUE(platform::shell::OpenFile(file));
  EXPECT_FALSE(platform::shell::OpenFolder(dir.filePath(QStringLiteral("missing"))));
  EXPECT_FALSE(platform::shell::OpenFolder(file));  // a file is no folder
  EXPECT_FALSE(platform::shell::OpenFile(QString()));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  ASSERT_EQ(catcher.urls.size(), 2);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), dir.path());
  EXPECT_EQ(catcher.urls[1].toLocalFile(), file);
}

// Writes a stand-in program that records its arguments in <name>.started.
QString StandIn(const QTemporaryDir& bin, const QString& name) {
  const QString script = bin.filePath(name);
  QFile f(script);
  f.open(QIODevice::WriteOnly);
  f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.started'\n").arg(script).toUtf8());
  f.close();
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return script + QStringLiteral(".started");
}

QByteArray WaitForStart(const QString& marker) {
  for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QTest::qWait(20);
  QFile started(marker);
  if (!started.open(QIODevice::ReadOnly)) return "(not started)";
  return started.readAll().trimmed();
}

TEST(Shell, MixerAndSoundSettingsEachStartTheFirstOfTheirOwnProgramsOnThePath) {
  QTemporaryDir bin;
  // A KDE desktop's settings and the PipeWire volume control: the first of
  // each list (GNOME, PulseAudio) are missing.
  const QString settings = StandIn(bin, QStringLiteral("systemsettings"));
  const QString mixer = StandIn(bin, QStringLiteral("pwvucontrol"));

  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", bin.path().toLocal8Bit());
  EXPECT_TRUE(platform::shell::OpenVolumeMixer());
  EXPECT_TRUE(platform::shell::OpenSoundSettings());
  qputenv("PATH", QByteArray("/nonexistent"));
  EXPECT_FALSE(platform::shell::OpenVolumeMixer());
  EXPECT_FALSE(platform::shell::OpenSoundSettings());
  qputenv("PATH", oldPath);

  EXPECT_EQ(WaitForStart(mixer), QByteArray(""));
  EXPECT_EQ(WaitForStart(settings), QByteArray("kcm_pulseaudio"));
}

}  // namespace

#include "ShellTest.moc"
