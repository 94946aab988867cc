// The real ALSA backends on whatever this machine has: a sound card, a sound
// server, or nothing at all. Either they work or they fail cleanly with a
// reason; nothing may hang (the test has a time limit).
#include <gtest/gtest.h>

#include "platform/audio/AlsaCapture.h"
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
