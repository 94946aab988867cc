// The real TunoraPlayer with its slideshow folder on a share that stops
// answering (tunora-stallfs): the pictures' reads, every look at them, or the
// folder's listing never answer. The window stays live (a song typed plays)
// and the exit menu ends the player at once, a thread of it still held by
// the share.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

#include "EndToEnd.h"
#include "StalledMount.h"

namespace {

using namespace tunora::test;

struct SlideStall {
  const char* name;
  QStringList options;
};

void PrintTo(const SlideStall& stall, std::ostream* out) { *out << stall.name; }

class SlidesThatNeverAnswer : public ::testing::TestWithParam<SlideStall> {};

INSTANTIATE_TEST_SUITE_P(Stalls, SlidesThatNeverAnswer,
                         ::testing::Values(SlideStall{"read", {"--stall-read", "*.jpg"}},
                                           SlideStall{"stat", {"--stall-stat", "*.jpg"}},
                                           SlideStall{"list", {"--stall-list", "slides"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SlidesThatNeverAnswer, LeaveTheWindowLiveAndTheExitMenuEndsThePlayerAtOnce) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path() + "/home", source = folder.path() + "/share-source",
                mount = folder.path() + "/share";
  ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(source + "/slides"));
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(source + "/slides/" + name));
  }
  ASSERT_EQ(LayOutDemoFolder(home, {{"PathPicSlide", mount + "/slides/"}}), QString());
  StalledMount share(source, mount, GetParam().options);
  ASSERT_TRUE(share.ready()) << "the FUSE folder could not be mounted";

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";
  ASSERT_TRUE(WaitFor([&] { return share.Stalled(); }, 60000)) << "the slideshow never asked the share";

  TypeSong(keys, "10002");
  EXPECT_TRUE(WaitFor([&] { return PlayCount(home + "/karaoke.mdb", "10002") == 1; }, 60000))
      << "the song did not play";

  // Ended at once, well before the share could be given up (the bound is
  // only the failure's).
  EXPECT_TRUE(EndThroughExitMenu(keys, player, 15000)) << "the exit menu did not end the player";

  share.LetGo();
  EXPECT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) {
    player.kill();
    player.waitForFinished(5000);
  }
}

}  // namespace
