// The real ALSA backends on whatever this machine has: a sound card, a sound
// server, or nothing at all. Either they work or they fail cleanly with a
// reason; nothing may hang (the test has a time limit).
#include <QList>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/audio/AlsaCapture.h"
#include "platform/audio/CaptureDrain.h"
#include "platform/audio/AlsaMixer.h"

using namespace platform::audio;

namespace {

TEST(AlsaSmokeTest, TheDefaultCaptureDeviceOpensOrSaysWhyNot) {
  AlsaCapture capture("default");
  QString why;
  const int rc = capture.open(&why);
  if (rc != 0) {
    EXPECT_LT(rc, 0);
    EXPECT_FALSE(why.isEmpty());
    QByteArray block;
    EXPECT_FALSE(capture.read(&block, 800, 150)) << "a closed device reads nothing";
    return;
  }
  QByteArray block;
  for (int i = 0; i < 3; ++i) {
    if (capture.read(&block, 800, 150)) EXPECT_EQ(block.size(), 800);
    else EXPECT_TRUE(block.isEmpty());
  }
  capture.close();
  capture.close();
}

TEST(AlsaSmokeTest, ACaptureDeviceThatNeverRunsDryReadsOneBlockAndReturns) {
  // ALSA's "null" device always has data: a read takes a bounded amount and
  // returns (this test has a time limit), whatever the device does.
  AlsaCapture capture("null");
  QString why;
  if (capture.open(&why) != 0) GTEST_SKIP() << "no null device: " << why.toStdString();
  QByteArray block;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(capture.read(&block, 800, 120));
    EXPECT_EQ(block.size(), 800);
  }
}

TEST(CaptureDrainTest, KeepsTheOldestBlockAndTakesABoundedAmount) {
  // A scripted device: each chunk is filled with its own running number.
  long taken = 0;
  int chunks = 0;
  const CaptureDrain::ReadChunk endless = [&](char* buf, long size) -> long {
    std::fill(buf, buf + size, char(chunks++));
    taken += size;
    return size;
  };
  int waits = 0;
  const CaptureDrain::WaitForData wait = [&](int) { ++waits; };
  CaptureDrain drain;
  QByteArray block;
  ASSERT_TRUE(drain.Read(endless, wait, &block, 800, 120));
  EXPECT_EQ(block, QByteArray(800, char(0)));
  EXPECT_LE(taken, CaptureDrain::kReadBudget);
  EXPECT_EQ(waits, 0);

  // A device that delivers 300 bytes at a time between waits, then nothing.
  QList<long> script{300, 0, 300, 0, 300};
  const CaptureDrain::ReadChunk trickle = [&](char* buf, long) -> long {
    if (script.isEmpty()) return 0;
    const long n = script.takeFirst();
    std::fill(buf, buf + n, 'a');
    return n;
  };
  ASSERT_TRUE(drain.Read(trickle, wait, &block, 800, 60000));  // the clock plays no part
  EXPECT_EQ(block, QByteArray(800, 'a'));
  EXPECT_EQ(waits, 2);

  // A failed device ends the read; nothing waits forever on it.
  const CaptureDrain::ReadChunk failed = [](char*, long) -> long { return -1; };
  EXPECT_FALSE(drain.Read(failed, wait, &block, 800, 120));
  EXPECT_TRUE(block.isEmpty());
}

TEST(AlsaSmokeTest, AMissingCaptureDeviceFailsWithItsReason) {
  AlsaCapture capture("tunora_no_such_device");
  QString why;
  EXPECT_LT(capture.open(&why), 0);
  EXPECT_FALSE(why.isEmpty());
}

TEST(AlsaSmokeTest, TheMixerOpensOrReportsNoDevice) {
  int result = -1;
  auto mixer = AlsaMixer::Open(0, &result);
  if (!mixer) {
    EXPECT_EQ(result, mixerr::BadDeviceId);
    return;
  }
  EXPECT_EQ(result, mixerr::NoError);
  quint32 line = 0;
  const int found = mixer->lineByComponent(mixer::DstSpeakers, &line);
  EXPECT_TRUE(found == mixerr::NoError || found == mixerr::InvalLine);
  EXPECT_EQ(mixer->lineByComponent(0x7777, &line), mixerr::InvalLine);
}

}  // namespace
