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

TEST(Shell, SoundSettingsStartsTheFirstVolumeProgramOnThePath) {
  QTemporaryDir bin;
  const QString marker = bin.filePath(QStringLiteral("started"));
  // A stand-in for the GNOME settings, found when no PulseAudio control is.
  const QString script = bin.filePath(QStringLiteral("gnome-control-center"));
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
  f.close();
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", bin.path().toLocal8Bit());
  EXPECT_TRUE(platform::shell::OpenSoundSettings());
  qputenv("PATH", QByteArray("/nonexistent"));
  EXPECT_FALSE(platform::shell::OpenSoundSettings());
  qputenv("PATH", oldPath);

  for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QTest::qWait(20);
  QFile started(marker);
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(started.readAll().trimmed(), QByteArray("sound"));
}

}  // namespace

#include "ShellTest.moc"
