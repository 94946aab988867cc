// A look at a file asked aside: a file on a share whose looks never answer
// is given up once its limit has passed; a local file is never given up,
// however short the limit, while its look's thread has not begun or runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/fso/FileLook.h"
#include "platform/fso/MountTable.h"
#include "FuseFolder.h"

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

// A FUSE folder whose looks at stuck.mp3 never answer until it goes.
class StalledShare : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    source = dir.path() + "/source";
    mount = dir.path() + "/share";
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
    QFile song(source + "/stuck.mp3");
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    fs = std::make_unique<platform::test::FuseFolder>(source, mount, QStringList{"--stall-stat", "stuck.mp3"});
    ASSERT_TRUE(fs->Await("ready")) << "the FUSE folder could not be mounted";
  }
  QTemporaryDir dir;
  QString source, mount;
  std::unique_ptr<platform::test::FuseFolder> fs;
};

TEST_F(StalledShare, AFileWhoseLookNeverAnswersIsGivenUpAfterItsLimit) {
  const platform::FileLook look(mount + "/stuck.mp3", 200);
  EXPECT_EQ(look.Wait(), Answer::NoAnswer);
  EXPECT_EQ(look.answer(), Answer::NoAnswer);
}

// Told apart from the system's mount table alone: the look at stuck.mp3
// would never answer.
TEST_F(StalledShare, IsNoLocalDiskUnlikeTheTempFolder) {
  EXPECT_TRUE(platform::MountTable::TypeOf(mount + "/stuck.mp3").startsWith("fuse")) <<
      platform::MountTable::TypeOf(mount + "/stuck.mp3").toStdString();
  const QString local = platform::MountTable::TypeOf(source + "/stuck.mp3");
  EXPECT_FALSE(local.isEmpty() || local.startsWith("fuse")) << local.toStdString();
}

}  // namespace
