#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/app/OpenFileLimit.h"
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

// Writes a stand-in program that runs `command` and leaves its output in
// <name>.started, whole once the file is there.
QString StandIn(const QTemporaryDir& bin, const QString& name, const QString& command = QStringLiteral("echo \"$@\"")) {
  const QString script = bin.filePath(name);
  QFile f(script);
  f.open(QIODevice::WriteOnly);
  f.write(QStringLiteral("#!/bin/sh\n%1 > '%2.part' && /bin/mv '%2.part' '%2.started'\n").arg(command, script).toUtf8());
  f.close();
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return script + QStringLiteral(".started");
}

// What a stand-in left, once it has run; a started program comes in its own
// time, later on a busy machine.
QByteArray WaitForStart(const QString& marker) {
  if (!QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 60000)) return "(not started)";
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

// The programs started from here, and those the desktop's opener starts for
// a folder, begin with the open-file limit the session gave this program, not
// the one it raised for itself.
TEST(Shell, ProgramsStartedBeginWithTheSessionsOpenFileLimit) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max <= 1024) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  const rlimit session{1024, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &session), 0);
  ASSERT_TRUE(platform::RaiseOpenFileLimit());

  QTemporaryDir bin;
  const QString limit = QStringLiteral("ulimit -Sn");
  const QString mixer = StandIn(bin, QStringLiteral("pavucontrol"), limit);
  const QString opener = StandIn(bin, QStringLiteral("xdg-open"), limit);
  const QString program = StandIn(bin, QStringLiteral("limit"), limit);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);
  EXPECT_TRUE(platform::shell::StartDetached(bin.filePath(QStringLiteral("limit"))));
  EXPECT_TRUE(platform::shell::OpenVolumeMixer());
  EXPECT_TRUE(platform::shell::OpenFolder(bin.path()));
  qputenv("PATH", oldPath);

  EXPECT_EQ(WaitForStart(program), QByteArray("1024"));
  EXPECT_EQ(WaitForStart(mixer), QByteArray("1024"));
  EXPECT_EQ(WaitForStart(opener), QByteArray("1024"));
  rlimit now{};
  ::getrlimit(RLIMIT_NOFILE, &now);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max) << "this program keeps its raised limit";
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace

#include "ShellTest.moc"
