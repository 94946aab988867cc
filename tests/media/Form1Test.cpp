// The singing monitor with the scripted capture source: what it counts and
// which channel commands reach the media channel.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "media/CutkaHook.h"
#include "media/Form1.h"
#include "media/SoundMeter.h"
#include "media/VocalCut.h"
#include "platform/audio/CaptureDrain.h"
#include "platform/audio/MemoryCapture.h"
#include "platform/mci/Mci.h"
#include "platform/mci/RecordingBackend.h"
#include "support/TempHome.h"

using media::Form1;
using media::VocalCut;
namespace mem = platform::audio::memory;

namespace {

// Fixture: every test starts with the Player flavour, an empty in-memory capture queue, and the
// recording backend with the KOVELTA alias already opened. VocalCut state is reset with cut
// caption "7", open caption "5" and slider 40, and Form1 is loaded with its timer stopped.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    mem::ResetCapture();
    recorder = &platform::mci::UseRecordingBackend();
    platform::mci::mciSendString("open \"/song.dat\" type mpegvideo alias KOVELTA parent 0 style Child ");
    // The open command is cleared so that later comparisons see only the commands the monitor
    // itself sends.
    recorder->commands.clear();
    // VocalCut() is shared state that outlives the window (see the unload test), so a fresh
    // VocalCutState drops counts and modes left by an earlier test.
    VocalCut() = media::VocalCutState{};
    VocalCut().lblCutKara = "7";
    VocalCut().lblOpenKara = "5";
    VocalCut().sldTime = 40;
    form = Form1::Load();
    form->Timer1.stop();  // the test drives the ticks
  }
  void TearDown() override {
    Form1::Unload();
    platform::mci::UseMpvBackend();
  }
  // One tick per peak; the channel commands each tick sent.
  QStringList Ticks(std::initializer_list<int> peaks) {
    // Each peak is queued just before its tick, and the command log is cleared so each entry holds
    // only that tick's commands. A tick that sent nothing reads "-", and several commands are
    // joined with "|".
    QStringList sent;
    for (int peak : peaks) {
      mem::PushCapturePeak(peak);
      recorder->commands.clear();
      form->Timer1_Timer();
      sent << (recorder->commands.isEmpty() ? QString("-") : recorder->commands.join("|"));
    }
    return sent;
  }
  tunora::test::TempHome home;
  platform::mci::RecordingBackend* recorder = nullptr;
  Form1* form = nullptr;
};

// Going by these tests, the monitor sends L when a peak reaches the threshold and R on each quiet
// tick once the hold has run out.
const QString L = "setaudio KOVELTA source to left";
const QString R = "setaudio KOVELTA source to right";

// Trace: ticks one to six are quiet and send nothing, the seventh reaches the hold of 7 and sends
// R, and the eighth sends R again. quietTicks reads 7 after eight quiet ticks. Then 120 > 105
// sends L and counts one sound, and 10 is quiet and sends nothing.
TEST_F(Form1Test, AutomaticModeSwitchesToTheGuideVocalAfterTheHoldAndBackOnSinging) {
  // Threshold 7*15 = 105, hold 5+2 = 7 quiet ticks.
  EXPECT_EQ(Ticks({0, 0, 0, 0, 0, 0, 0, 0}), (QStringList{"-", "-", "-", "-", "-", "-", R, R}));
  EXPECT_EQ(form->quietTicks(), 7);
  EXPECT_EQ(Ticks({120, 10}), (QStringList{L, "-"}));
  EXPECT_EQ(VocalCut().Sound1, 1);
}

// A peak of exactly 105 still sends L and resets the quiet count, but only peaks strictly above
// 105 are counted: 106 and 128 bring Sound1 to 2.
TEST_F(Form1Test, APeakEqualToTheThresholdPicksTheMusicButIsNotCounted) {
  Ticks({0, 0, 0});
  EXPECT_EQ(Ticks({105}), QStringList{L});
  EXPECT_EQ(VocalCut().Sound1, 0);
  EXPECT_EQ(form->quietTicks(), 0);
  Ticks({106, 128});
  EXPECT_EQ(VocalCut().Sound1, 2);
}

// Expected per case: mode 2 counts nothing, and modes 1 and 3 count both loud peaks (120 and 130)
// but send no L. Mode 0 counts both and switches only when the slider is nonzero.
TEST_F(Form1Test, ModesAndThePositionSliderDecideWhatIsCountedAndSwitched) {
  struct Case {
    int mode, slider;
    long counted;
    bool switched;
  } cases[] = {{2, 40, 0, false}, {1, 40, 2, false}, {3, 40, 2, false}, {0, 0, 2, false}, {0, 40, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " slider " << c.slider);
    VocalCut().g_cutka = c.mode;
    VocalCut().sldTime = c.slider;
    // Sound1 is reset for each case because counts accumulate across Ticks calls.
    VocalCut().Sound1 = 0;
    const QStringList sent = Ticks({120, 0, 130});
    EXPECT_EQ(VocalCut().Sound1, c.counted);
    EXPECT_EQ(sent.contains(L), c.switched);
  }
}

TEST_F(Form1Test, ThresholdStepsAndEmptyCaptions) {
  // Each caption step is worth 15, so no 8-bit peak (at most 128) can pass 135. Nothing is
  // counted, yet the seventh quiet tick still sends R.
  VocalCut().lblCutKara = "9";  // 135: above any peak
  EXPECT_EQ(Ticks({128, 128, 128, 128, 128, 128, 128}), (QStringList{"-", "-", "-", "-", "-", "-", R}));
  EXPECT_EQ(VocalCut().Sound1, 0);

  VocalCut().lblCutKara = "0";  // every sound counts; the guide vocal never comes back
  Ticks({1, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(VocalCut().Sound1, 9);
  EXPECT_FALSE(Ticks({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).contains(R));

  // The single tick at 1 is counted under threshold 0. With the cut caption back at "1" (threshold
  // 15) and an empty hold caption, the hold is 0+2, so the second quiet tick sends R.
  VocalCut().lblCutKara = "";  // threshold 0, hold 2
  VocalCut().lblOpenKara = "";
  Ticks({1});
  recorder->commands.clear();
  VocalCut().lblCutKara = "1";
  EXPECT_EQ(Ticks({0, 0, 0}), (QStringList{"-", R, R}));
}

// With nothing queued, the level reads 0 and a tick counts nothing. A block of 0 bytes reads 128
// and a block of 255 bytes reads 127, which matches the distance from 128: |0-128| = 128 and
// |255-128| = 127.
TEST_F(Form1Test, NoBufferReadsAsSilenceAndALateDeviceNeverHoldsTheTick) {
  EXPECT_EQ(mem::QueuedCaptureBlocks(), 0);
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 0);
  form->Timer1_Timer();
  EXPECT_EQ(VocalCut().Sound1, 0);
  mem::PushCaptureBlock(QByteArray(800, char(0)));
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 128);
  mem::PushCaptureBlock(QByteArray(800, char(255)));
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 127);
}

TEST_F(Form1Test, AReadingWaitsLessThanATickAndNotAtAllAfterAMiss) {
  // A device that stops delivering (unplugged, reset) costs one short wait,
  // then nothing until buffers come again; the event loop never runs inside.
  int ranInside = 0;
  // A zero-delay single shot runs only from the event loop. ranInside therefore stays 0 until
  // processEvents, which shows that no reading spins the loop.
  QTimer::singleShot(0, [&] { ++ranInside; });
  mem::PushCapturePeak(40);
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 40);
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 0) << "no buffer came";
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 0);
  mem::PushCapturePeak(60);
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 60) << "buffers that come again are read at once";
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 0);
  EXPECT_EQ(ranInside, 0) << "a reading never hands control to the event loop";
  // There is one entry per GetPeakLevel call. Reading 0 finds 40 and reading 1 misses, and both
  // wait. Readings 2 and 3 follow the miss and do not wait, yet reading 3 still finds the pushed
  // 60. Reading 4 waits again because the miss state was cleared by the successful read.
  const QList<int> waits = mem::CaptureWaits();
  ASSERT_EQ(waits.size(), 5);
  for (int i : {0, 1, 4}) {
    EXPECT_GT(waits[i], 0) << i;
    EXPECT_LT(waits[i], form->Timer1.interval()) << "a reading waits less than one tick";
  }
  EXPECT_EQ(waits[2], 0) << "after a miss the next reading does not wait";
  EXPECT_EQ(waits[3], 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(ranInside, 1);
}

TEST_F(Form1Test, ADeviceThatNeverRunsDryCostsOneBoundedReadingPerTick) {
  // ALSA's "null" device or a "file" plugin: there is always more to read. A
  // reading takes a bounded amount, keeps one block, and the tick returns
  // (an unbounded drain never would).
  mem::SetCaptureNeverEmpty(90);
  for (int i = 0; i < 5; ++i) form->Timer1_Timer();
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 90);
  EXPECT_GT(mem::NeverEmptyBytesTaken(), 0);
  // The bound allows one read budget for each of the five ticks plus the direct reading.
  EXPECT_LE(mem::NeverEmptyBytesTaken(), 6 * platform::audio::CaptureDrain::kReadBudget);
}

TEST_F(Form1Test, TheRealCaptureDeviceStartsOrLogsWhyAndNeverHangs) {
  // Whatever this machine has: a microphone, a sound server, or nothing.
  Form1::Unload();
  const QByteArray audio = qgetenv("TUNORA_AUDIO");
  qunsetenv("TUNORA_AUDIO");
  const int started = SoundMeter::StartInput();
  const QString log = QString::fromLatin1(home.read("log.txt"));
  // -1 is the started path: nothing is logged and peaks stay within 0..128. 0 is the failure path:
  // it is logged with the StartInput prefix, the same as in the forced-failure test, and the level
  // reads 0.
  if (started == -1) {
    EXPECT_TRUE(log.isEmpty()) << log.toStdString();
    for (int i = 0; i < 3; ++i) {
      const int peak = SoundMeter::GetPeakLevel();
      EXPECT_GE(peak, 0);
      EXPECT_LE(peak, 128);
    }
  } else {
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(log.contains("SoundMeter.StartInput=9999 '  ")) << log.toStdString();
    EXPECT_EQ(SoundMeter::GetPeakLevel(), 0);
  }
  // StopInput is called twice to show that a second stop is harmless.
  SoundMeter::StopInput();
  SoundMeter::StopInput();
  qputenv("TUNORA_AUDIO", audio);
  form = Form1::Load();
}

TEST_F(Form1Test, TheTimerTicksEvery200MsWhileLoadedAndUnloadReleasesTheCapture) {
  // The real timer runs here. QTRY_COMPARE processes events for up to 3 s until the three queued
  // 127 peaks have each been counted, one per 200 ms tick.
  form->Timer1.start();
  EXPECT_EQ(form->Timer1.interval(), 200);
  for (int i = 0; i < 3; ++i) mem::PushCapturePeak(127);
  QTRY_COMPARE_WITH_TIMEOUT(VocalCut().Sound1, 3L, 3000);
  EXPECT_EQ(mem::OpenCaptures(), 1);
  Form1::Unload();
  EXPECT_EQ(Form1::IfLoaded(), nullptr);
  EXPECT_EQ(mem::OpenCaptures(), 0);
  EXPECT_EQ(VocalCut().Sound1, 3) << "the public values outlive the window";
}

// A failed open leaves the timer stopped and no capture open, and the error text is logged after
// the prefix. Double Unload is harmless, and FailCaptureOpen({}) clears the injected failure so
// later opens succeed.
TEST_F(Form1Test, WithoutAMicrophoneTheTimerStaysOffAndTheFailureIsLogged) {
  Form1::Unload();
  mem::FailCaptureOpen("No such file or directory");
  form = Form1::Load();
  EXPECT_FALSE(form->Timer1.isActive());
  EXPECT_EQ(mem::OpenCaptures(), 0) << "nothing stays allocated after the failure";
  EXPECT_TRUE(QString::fromLatin1(home.read("log.txt")).contains("SoundMeter.StartInput=9999 '  No such file or directory"));
  EXPECT_EQ(SoundMeter::GetPeakLevel(), 0);
  Form1::Unload();
  Form1::Unload();
  mem::FailCaptureOpen({});
}

TEST_F(Form1Test, TheVocalModeSettingSetsTheMonitorAndTheChannel) {
  // Once the hook is installed, mConfig::cutka pushes the stored mode into the monitor and sends
  // the matching channel command. Out-of-range "7" becomes mode 0 with stereo, "0" gives mode 0
  // with no command, and "2.5" gives mode 2.
  media::InstallCutkaHook();
  const struct {
    const char* stored;
    int mode;
    QString command;
  } cases[] = {{"2", 2, R}, {"1", 1, L}, {"3", 3, "setaudio KOVELTA source to stereo"},
               {"7", 0, "setaudio KOVELTA source to stereo"}, {"0", 0, ""}, {"2.5", 2, R}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // g_cutka starts at 9 in each case, so a match proves cutka wrote the mode rather than leaving
    // an old value.
    VocalCut().g_cutka = 9;
    mConfig::write_ini("display", "cutka", c.stored);
    recorder->commands.clear();
    mConfig::cutka();
    EXPECT_EQ(VocalCut().g_cutka, c.mode);
    EXPECT_EQ(recorder->commands.join("|"), c.command);
  }
  // Clearing the listener detaches the hook, so later config reads send no channel commands.
  mConfig::SetCutkaListener({});
}

}  // namespace
