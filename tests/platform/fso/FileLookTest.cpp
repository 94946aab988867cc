// A look at a file asked aside: a file on a share whose looks never answer
// is given up once its limit has passed; a local file is never given up,
// however short the limit, while its look's thread has not begun or runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

#include "platform/fso/FileLook.h"

namespace {

using Answer = platform::FileLook::Answer;

TEST(FileLookTest, ALocalFileIsNeverGivenUpHoweverShortTheLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.path() + "/song.mp3";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Asked at once, a look whose thread has not answered yet is only late.
  for (int n = 0; n < 200; ++n) {
    const platform::FileLook look(path, 0);
    const Answer first = look.answer();
    EXPECT_NE(first, Answer::NoAnswer) << "look " << n;
    EXPECT_EQ(look.Wait(), Answer::There) << "look " << n;
  }
  EXPECT_EQ(platform::FileLook(dir.path() + "/none.mp3", 0).Wait(), Answer::Missing);
}

TEST(FileLookTest, AFileWhoseLookNeverAnswersIsGivenUpAfterItsLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.path() + "/source", mount = dir.path() + "/share";
  ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
  QFile song(source + "/stuck.mp3");
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  QProcess fs;
  fs.start(QStringLiteral(TUNORA_TEST_BIN_DIR) + "/tunora-stallfs", {source, mount, "--stall-stat", "stuck.mp3"});
  ASSERT_TRUE(fs.waitForStarted(10000));
  struct Unmount {
    QProcess& fs;
    QString mount;
    ~Unmount() {
      if (fs.state() == QProcess::Running) ::kill(pid_t(fs.processId()), SIGUSR1);
      QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mount});
      if (!fs.waitForFinished(10000)) fs.kill();
    }
  } unmount{fs, mount};
  QByteArray said;
  while (!said.contains("ready") && fs.waitForReadyRead(30000)) said += fs.readAllStandardOutput();
  ASSERT_TRUE(said.contains("ready")) << "the FUSE folder could not be mounted";

  const platform::FileLook look(mount + "/stuck.mp3", 200);
  EXPECT_EQ(look.Wait(), Answer::NoAnswer);
  EXPECT_EQ(look.answer(), Answer::NoAnswer);
}

}  // namespace
