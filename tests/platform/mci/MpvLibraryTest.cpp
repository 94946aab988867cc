// libmpv is opened at run time: a machine without it (or with a library that
// lacks a function the layer calls) fails each open with a reason that names
// the library, and nothing else breaks; the load also works when no thread
// can be started for it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include "media/support/TestMedia.h"
#include "platform/basic/Threads.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvLibrary.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/mci/VideoSurface.h"

using namespace platform::mci;
using tunora::test::Media;
using tunora::test::MediaFile;

namespace {

// Runs the event loop until done() holds (true) or 20 s pass (false).
template <class Done>
bool RunUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

class MpvLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseMpvBackend();
    SetExtraMpvOptions({{"ao", "null"}});
  }
  void TearDown() override {
    mciSendString(QStringLiteral("close KOVELTA"));
    platform::threads::RefuseStarts(false);
    MpvLibrary::UseFileNameForTests({});
    SetExtraMpvOptions({});
  }
};

TEST_F(MpvLibraryTest, AMissingOrIncompleteLibraryFailsEveryOpenWithItsName) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"libtunora-no-such-mpv.so.2", "libtunora-no-such-mpv.so.2 could not be loaded: "},
      // A library that is there but is no libmpv.
      {"libm.so.6", "libm.so.6 could not be used: it lacks mpv_create"},
      // One that has mpv_create and nothing after it: the next function is named.
      {TUNORA_STUB_MPV_CREATE_ONLY, TUNORA_STUB_MPV_CREATE_ONLY " could not be used: it lacks mpv_initialize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MpvLibrary::UseFileNameForTests(QString::fromLatin1(c.file));
    for (int attempt = 0; attempt < 2; ++attempt) {
      QString why;
      EXPECT_FALSE(MpvPlayer::Create({}, &why));
      EXPECT_TRUE(why.startsWith(QLatin1String(c.reason))) << why.toStdString();
    }
    // The song's open is refused as a device failure and leaves nothing
    // behind: no device, no video surface on the window it was given.
    QWidget window;
    window.resize(64, 48);
    window.show();
    const QString open = QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA parent %2 style Child ")
                             .arg(MediaFile(Media::Mp3), QString::number(HandleOf(&window)));
    EXPECT_EQ(mciSendString(open), error::Hardware);
    EXPECT_EQ(mciSendString(QStringLiteral("status KOVELTA length")), error::InvalidDeviceName);
    EXPECT_TRUE(window.findChildren<VideoSurface*>().isEmpty());
  }

  // The library found again, the same process plays.
  MpvLibrary::UseFileNameForTests({});
  ASSERT_EQ(mciSendString(QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA").arg(MediaFile(Media::Mp3))), 0);
  QString length;
  EXPECT_EQ(mciSendString(QStringLiteral("status KOVELTA length"), &length), 0);
  EXPECT_GT(length.toLong(), 0);
}

TEST_F(MpvLibraryTest, WithoutALoadThreadTheFirstUseLoadsTheLibrary) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "thread refused" : "thread started");
    MpvLibrary::UseFileNameForTests({});
    platform::threads::RefuseStarts(refused);
    MpvLibrary::LoadInBackground();
    EXPECT_EQ(platform::threads::RefusedStarts(), refused ? 1 : 0);
    QString why;
    auto player = MpvPlayer::Create({.video = false}, &why);
    ASSERT_TRUE(player) << why.toStdString();
    ASSERT_TRUE(player->load(MediaFile(Media::Wav), 5000, &why)) << why.toStdString();
    EXPECT_GT(player->duration(), 0.5);
  }
}

TEST_F(MpvLibraryTest, TheQuietLoadBeginsOnceTheStartIsOverAndTheKeysPause) {
  MpvLibrary::UseFileNameForTests({});
  // Every attempt to begin the load is counted, and none starts a thread.
  platform::threads::RefuseStarts(true);
  int asked = 0;
  bool startOver = false;
  MpvLibrary::LoadWhenQuiet([&] {
    ++asked;
    return startOver;
  });
  // Well past the quiet time, the start still going on: nothing begins.
  const int ticksPastQuiet = MpvLibrary::kQuietMs / MpvLibrary::kPollMs + 3;
  ASSERT_TRUE(RunUntil([&] { return asked >= ticksPastQuiet; }));
  EXPECT_EQ(platform::threads::RefusedStarts(), 0);

  // The start over, but a key comes every tick, for longer than the quiet time.
  startOver = true;
  QWidget window;
  window.show();
  for (int tick = 0; tick < ticksPastQuiet; ++tick) {
    QTest::keyClick(&window, Qt::Key_1);
    const int now = asked;
    ASSERT_TRUE(RunUntil([&] { return asked > now; }));
  }
  EXPECT_EQ(platform::threads::RefusedStarts(), 0) << "the load began while keys were typed";

  // The keys pause: the load begins once, and the first use finds the library.
  ASSERT_TRUE(RunUntil([] { return platform::threads::RefusedStarts() == 1; }));
  platform::threads::RefuseStarts(false);
  QString why;
  EXPECT_TRUE(MpvPlayer::Create({.video = false}, &why)) << why.toStdString();
}

}  // namespace
