// A look at a file asked aside: a file on a share whose looks never answer
// is given up once its limit has passed; a local file is never given up,
// however short the limit, while its look's thread has not begun or runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"
#include "FuseFolder.h"

namespace {

using Answer = platform::FileAnswer;

// The look's answer, handed to this thread.
std::optional<Answer> Look(const QString& path, int limitMs) {
  QObject asker;
  std::optional<Answer> answer;
  platform::LookAtFile(&asker, path, limitMs, [&](Answer given) { answer = given; });
  if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60000)) return std::nullopt;
  return answer;
}

TEST(FileLookTest, ALocalFileIsNeverGivenUpHoweverShortTheLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.path() + "/song.mp3";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Asked at once, a look whose thread has not answered yet is only late.
  for (int n = 0; n < 200; ++n) EXPECT_EQ(Look(path, 0), Answer::There) << "look " << n;
  EXPECT_EQ(Look(dir.path() + "/none.mp3", 0), Answer::Missing);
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
  EXPECT_EQ(Look(mount + "/stuck.mp3", 200), Answer::NoAnswer);
  // Asked again while held: the look under way answers for both.
  EXPECT_EQ(Look(mount + "/stuck.mp3", 200), Answer::NoAnswer);
}

// A look with no limit waits for the system, however long it holds the file.
TEST_F(StalledShare, ALookWithNoLimitAnswersOnceTheShareDoes) {
  QObject asker;
  std::optional<Answer> answer;
  platform::LookAtFile(&asker, mount + "/stuck.mp3", -1, [&](Answer given) { answer = given; });
  ASSERT_TRUE(fs->Await("stalled ")) << "the file was never looked at";
  fs->LetGo();
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
  EXPECT_EQ(answer, Answer::There);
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
