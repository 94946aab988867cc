// The MCI layer over libmpv with real files made by ffmpeg: what a caller
// reads back (length, position, mode) and what the output really carries.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MciCommand.h"
#include "platform/mci/MpvLoad.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/mci/RecordingBackend.h"

using namespace platform::mci;
using tunora::test::Media;
using tunora::test::MediaFile;

namespace {

// Sends "status KOVELTA <item>" and reads the reply as a number; -999 marks a refused command, so
// a test can tell a refusal from a real reading of 0 (a reply that is not a number also reads as
// 0).
long Status(const QString& item) {
  QString reply;
  if (mciSendString(QStringLiteral("status KOVELTA ") + item, &reply) != 0) return -999;
  return reply.toLong();
}

// Opens the path under the alias every test uses and returns the MCI error number, 0 when opened;
// the path goes between double quotes so its spaces stay one word for the parser.
int Open(const QString& path) {
  return mciSendString(QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA parent 0 style Child ").arg(path));
}

// Polls until the predicate holds or the time is up.
template <class F>
bool WaitUntil(F predicate, int timeoutMs) {
  // Checks every 20 ms, then once more after time runs out, so a predicate that came true during
  // the last sleep still counts; a timeout of 0 or less gives exactly one check.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    if (predicate()) return true;
    QThread::msleep(20);
  }
  return predicate();
}

// Each test starts on the mpv backend with audio output "null", so nothing is heard, and at the
// full session level 65535; TearDown closes the alias whether or not the test did, so the next
// Open does not find it in use.
class MciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseMpvBackend();
    SetExtraMpvOptions({{"ao", "null"}});
    // Set again for every test because the session level test lowers it and would otherwise leave
    // later tests quieter.
    SetSessionLevel(65535);
  }
  void TearDown() override {
    // Its result is ignored: when the test already closed the device this close is simply refused.
    mciSendString(QStringLiteral("close KOVELTA"));
    SetExtraMpvOptions({});
  }
};

// The parser splits a command into verb, device and the remaining words; a quoted device keeps its
// spaces, and valueAfter gives the word that follows a key.
TEST(MciCommandTest, ParsesTheCommandsTheProgramsSend) {
  auto open = ParseMciCommand(QStringLiteral("open \"/a b/c.dat\" type mpegvideo alias KOVELTA parent 65536 style Child "));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->verb, "open");
  EXPECT_EQ(open->device, "/a b/c.dat");
  EXPECT_EQ(open->valueAfter("alias"), "KOVELTA");
  EXPECT_EQ(open->valueAfter("parent"), "65536");

  // Runs of spaces count as one separator, so exactly six words remain after the device.
  auto put = ParseMciCommand(QStringLiteral("put   KOVELTA   window   at   0   0   800   600"));
  ASSERT_TRUE(put);
  EXPECT_EQ(put->device, "KOVELTA");
  EXPECT_EQ(put->words, (QStringList{"window", "at", "0", "0", "800", "600"}));

  // Blank text, a verb with no device and an unterminated quote each give no command at all.
  EXPECT_FALSE(ParseMciCommand(QStringLiteral("   ")));
  EXPECT_FALSE(ParseMciCommand(QStringLiteral("play")));
  EXPECT_FALSE(ParseMciCommand(QStringLiteral("open \"/unterminated")));
}

TEST_F(MciTest, OpenMeasuresAndPlaysAVideoCdTrack) {
  const QString dat = MediaFile(Media::VcdDat);
  ASSERT_EQ(Open(dat), 0);
  // From here every position, length and seek figure is in milliseconds.
  EXPECT_EQ(mciSendString(QStringLiteral("set KOVELTA time format milliseconds")), 0);
  const long length = Status("length");
  // 40 ms is 1% of the 4000 ms the file lasts.
  EXPECT_NEAR(length, 4000, 40) << "length within 1% of the file's 4 s";
  EXPECT_EQ(Status("position"), 0);
  // 1000 is normal speed; the speed test below doubles the rate with 2000.
  EXPECT_EQ(Status("speed"), 1000);

  ASSERT_EQ(mciSendString(QStringLiteral("play KOVELTA")), 0);
  EXPECT_TRUE(WaitUntil([] { return Status("position") > 300; }, 3000)) << "position advances while playing";

  ASSERT_EQ(mciSendString(QStringLiteral("pause KOVELTA")), 0);
  const long paused = Status("position");
  QThread::msleep(300);
  // The 300 ms pause may move the position by at most 5 ms.
  EXPECT_LE(std::abs(Status("position") - paused), 5) << "position holds while paused";
  ASSERT_EQ(mciSendString(QStringLiteral("resume KOVELTA")), 0);
  EXPECT_TRUE(WaitUntil([&] { return Status("position") > paused + 200; }, 3000));

  // A seek leaves the device stopped at the new position.
  ASSERT_EQ(mciSendString(QStringLiteral("seek KOVELTA to 1500")), 0);
  // Read twice, 300 ms apart, to show the seek did not start playing: the position stays within 60
  // ms of 1500 both times.
  EXPECT_NEAR(Status("position"), 1500, 60);
  QThread::msleep(300);
  EXPECT_NEAR(Status("position"), 1500, 60);
  QString mode;
  mciSendString(QStringLiteral("status KOVELTA mode"), &mode);
  EXPECT_EQ(mode, "stopped");

  // End of media: the device stays open and the position reads the length.
  ASSERT_EQ(mciSendString(QStringLiteral("seek KOVELTA to %1").arg(length - 300)), 0);
  // Playing from 300 ms before the end, the position must settle on the length exactly, for
  // example 4000 for a length of 4000, and the length must not change.
  ASSERT_EQ(mciSendString(QStringLiteral("play KOVELTA")), 0);
  EXPECT_TRUE(WaitUntil([&] { return Status("position") == length; }, 4000));
  EXPECT_EQ(Status("length"), length);

  ASSERT_EQ(mciSendString(QStringLiteral("close KOVELTA")), 0);
  // After close the alias is gone, so Status gives -999.
  EXPECT_EQ(Status("length"), -999) << "nothing open: the status is refused";
}

TEST_F(MciTest, SpeedChangesHowFastThePositionMoves) {
  ASSERT_EQ(Open(MediaFile(Media::LongMp3)), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("set KOVELTA speed 2000")), 0);
  EXPECT_EQ(Status("speed"), 2000);
  ASSERT_EQ(mciSendString(QStringLiteral("play KOVELTA")), 0);
  // Waiting for the first movement keeps the start-up delay out of the measured rate.
  ASSERT_TRUE(WaitUntil([] { return Status("position") > 0; }, 2000));
  const long start = Status("position");
  QElapsedTimer clock;
  clock.start();
  QThread::msleep(1000);
  // Milliseconds of media per millisecond of wall time; at speed 2000 an advance of about 2000
  // over a 1000 ms sleep gives 2.0.
  const double rate = double(Status("position") - start) / double(clock.elapsed());
  EXPECT_NEAR(rate, 2.0, 0.4);
  // Speed 0 is refused.
  EXPECT_NE(mciSendString(QStringLiteral("set KOVELTA speed 0")), 0);
}

// A load on a machine that gives the program little processor time: its
// file answers every look, so the load is not given up however far past its
// limit it ends (held between its looks here, as such a load waits). Where
// the load stands is asked only while it is held between two looks, and
// then once it has ended: a look itself may take longer than this tiny
// limit on a busy machine, and a look gone unanswered for the limit is a
// file that does not answer.
TEST_F(MciTest, ALoadWhoseFileAnswersIsNotGivenUpHoweverLateItEnds) {
  QString why;
  // On failure Create returns null and fills why, which the assertion prints.
  std::unique_ptr<MpvPlayer> player = MpvPlayer::Create({false, 0, 1.0}, &why);
  ASSERT_TRUE(player) << why.toStdString();
  // While a Held lives, loads wait between their looks; the unique_ptr lets the test release them
  // at the reset below, before the load ends.
  struct Held {
    Held() { MpvLoad::HoldLoads(true); }
    ~Held() { MpvLoad::HoldLoads(false); }
  };
  auto held = std::make_unique<Held>();
  // A 1 ms limit, so the 20 ms wait below is twenty times past it.
  constexpr int kLimitMs = 1;
  QElapsedTimer age;
  age.start();
  MpvLoad load(std::move(player), MediaFile(Media::Mp3), kLimitMs);
  // HeldLoads reaching 1 shows the load is waiting between two looks, the only moment its state is
  // read before it ends.
  ASSERT_TRUE(WaitUntil([] { return MpvLoad::HeldLoads() == 1; }, 60000)) << "the load never reached its wait";
  ASSERT_TRUE(WaitUntil([&] { return age.elapsed() > 20 * kLimitMs; }, 60000));
  // Still loading even though far past its limit, because its file answered each look.
  EXPECT_EQ(load.state(), MpvLoad::State::Loading) << load.error().toStdString();
  held.reset();
  // Its end, seen through what it leaves (the instance, or why it failed).
  std::unique_ptr<MpvPlayer> loaded;
  // take() hands over the instance once the load ends, and a non-empty error marks a failure;
  // either ends the wait, and the assignment keeps the taken instance.
  ASSERT_TRUE(WaitUntil([&] { return (loaded = load.take()) || !load.error().isEmpty(); }, 60000))
      << "the load never ended";
  EXPECT_TRUE(loaded) << load.error().toStdString();
  // The load ended without being counted as timed out.
  EXPECT_FALSE(load.timedOut());
}

TEST_F(MciTest, RefusesWhatTheDeviceCannotDo) {
  const QString missing = QDir::tempPath() + QStringLiteral("/no such song.dat");
  // A missing file gives FileNotFound and leaves nothing open, so the following status is refused.
  EXPECT_EQ(Open(missing), error::FileNotFound);
  EXPECT_EQ(Status("length"), -999);

  const QString text = tunora::test::ScratchDir() + QStringLiteral("/notes.mp3");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is not a song\n");
  file.close();
  // Text under an .mp3 name is refused at open.
  EXPECT_NE(Open(text), 0);

  ASSERT_EQ(Open(MediaFile(Media::Wav)), 0);
  // The first Wav stays open, so a second open under the same alias is refused.
  EXPECT_NE(Open(MediaFile(Media::Wav)), 0) << "the alias is in use";
  // A seek past the length and a negative seek are both refused.
  EXPECT_NE(mciSendString(QStringLiteral("seek KOVELTA to 999999")), 0);
  EXPECT_NE(mciSendString(QStringLiteral("seek KOVELTA to -1")), 0);
  // A source with no value and a source with an unknown value are both refused.
  EXPECT_NE(mciSendString(QStringLiteral("setaudio KOVELTA source to")), 0);
  EXPECT_NE(mciSendString(QStringLiteral("setaudio KOVELTA source to centre")), 0);
  EXPECT_NE(mciSendString(QStringLiteral("jump KOVELTA")), 0);
  // Refused because the device was opened with parent 0, so it has no window to place.
  EXPECT_NE(mciSendString(QStringLiteral("put KOVELTA window at 0 0 10 10")), 0) << "opened without a window";
  EXPECT_EQ(mciSendString(QStringLiteral("close KOVELTA")), 0);
  // A second close and a play after close are refused: the alias no longer exists.
  EXPECT_NE(mciSendString(QStringLiteral("close KOVELTA")), 0);
  EXPECT_NE(mciSendString(QStringLiteral("play KOVELTA")), 0);
}

TEST_F(MciTest, APathWithADoubleQuoteOpensWhenPassedOutOfBand) {
  const QString odd = tunora::test::ScratchDir() + QStringLiteral("/the \"best\" song.mp3");
  QFile::remove(odd);
  ASSERT_TRUE(QFile::copy(MediaFile(Media::Mp3), odd));
  // The path's own double quotes would end the quoted device early, so the third argument of
  // mciSendString carries the path itself.
  const QString command =
      QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA parent 0 style Child ").arg(odd);
  SetCommandLogEnabled(true);
  ClearCommandLog();
  EXPECT_EQ(mciSendString(command, nullptr, odd), 0);
  // The log keeps the command exactly as sent, once.
  EXPECT_EQ(CommandLog(), QStringList{command});
  SetCommandLogEnabled(false);
  // The length of the 3 s Mp3 shows the file really opened.
  EXPECT_NEAR(Status("length"), 3000, 60);
}

// Untimed pcm output: the whole file lands in a WAV that the test measures.
tunora::test::Pcm PlayToPcm(const QString& media, const QStringList& before) {
  const QString out = tunora::test::ScratchDir() + QStringLiteral("/out.wav");
  // Removed first so a WAV left by an earlier call is never read as this one.
  QFile::remove(out);
  SetExtraMpvOptions({{"ao", "pcm"}, {"ao-pcm-file", out.toUtf8()}});
  EXPECT_EQ(Open(media), 0);
  for (const QString& command : before) EXPECT_EQ(mciSendString(command), 0) << command.toStdString();
  EXPECT_EQ(mciSendString(QStringLiteral("play KOVELTA")), 0);
  const long length = Status("length");
  // A position equal to the length means the whole file has been played into the WAV.
  EXPECT_TRUE(WaitUntil([&] { return Status("position") == length; }, 10000)) << media.toStdString() << " " << length << " " << Status("position");
  mciSendString(QStringLiteral("close KOVELTA"));
  // Later devices in the same test go back to silent output.
  SetExtraMpvOptions({{"ao", "null"}});
  return tunora::test::ReadWav(out);
}

TEST_F(MciTest, AudioSourceRoutesOneChannelToBothSpeakers) {
  using tunora::test::kMusicHz;
  using tunora::test::kVoiceHz;
  using tunora::test::ToneLevel;
  struct Case {
    const char* source;
    bool musicHeard, voiceHeard;
  } cases[] = {{"left", true, false}, {"right", false, true}, {"stereo", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const auto pcm = PlayToPcm(MediaFile(Media::Wav), {QStringLiteral("setaudio KOVELTA source to %1").arg(c.source)});
    ASSERT_TRUE(pcm.valid());
    ASSERT_EQ(pcm.channels, 2);
    if (QString(c.source) == "stereo") {
      // Above 0.08 counts as heard and below 0.01 as absent.
      EXPECT_GT(ToneLevel(pcm, 0, kMusicHz), 0.08);
      EXPECT_LT(ToneLevel(pcm, 0, kVoiceHz), 0.01);
      EXPECT_GT(ToneLevel(pcm, 1, kVoiceHz), 0.08);
      EXPECT_LT(ToneLevel(pcm, 1, kMusicHz), 0.01);
      continue;
    }
    for (int channel = 0; channel < 2; ++channel) {
      EXPECT_EQ(ToneLevel(pcm, channel, kMusicHz) > 0.08, c.musicHeard) << "channel " << channel;
      EXPECT_EQ(ToneLevel(pcm, channel, kVoiceHz) > 0.08, c.voiceHeard) << "channel " << channel;
      // Each channel must also lack the tone that was not chosen.
      EXPECT_LT(ToneLevel(pcm, channel, c.musicHeard ? kVoiceHz : kMusicHz), 0.01);
    }
  }
}

TEST_F(MciTest, ANewDeviceStartsInStereoWithSoundOn) {
  // The previous device ends left-only and muted; the next one starts afresh.
  const QString out = tunora::test::ScratchDir() + QStringLiteral("/out.wav");
  ASSERT_EQ(Open(MediaFile(Media::Wav)), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("setaudio KOVELTA source to left")), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("setaudio KOVELTA off")), 0);
  // The speed too must not carry over: the duration check below expects the normal 3 s.
  ASSERT_EQ(mciSendString(QStringLiteral("set KOVELTA speed 1500")), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("close KOVELTA")), 0);
  const auto pcm = PlayToPcm(MediaFile(Media::Wav), {});
  ASSERT_TRUE(pcm.valid());
  // Voice on channel 1 and music on channel 0 mean stereo and sound on again.
  EXPECT_GT(tunora::test::ToneLevel(pcm, 1, tunora::test::kVoiceHz), 0.08);
  EXPECT_GT(tunora::test::ToneLevel(pcm, 0, tunora::test::kMusicHz), 0.08);
  // Samples divided by the sample rate gives the played length in seconds.
  EXPECT_NEAR(pcm.samples[0].size() / double(pcm.rate), 3.0, 0.1) << "normal speed";
}

TEST_F(MciTest, SoundOffSilencesAndARepeatedSourceIsAccepted) {
  const auto muted = PlayToPcm(MediaFile(Media::Wav), {QStringLiteral("setaudio KOVELTA off")});
  ASSERT_TRUE(muted.valid());
  // An RMS below 0.001 counts as silence.
  EXPECT_LT(tunora::test::Rms(muted, 0), 0.001);
  const auto twice = PlayToPcm(MediaFile(Media::Wav), {QStringLiteral("setaudio KOVELTA source to right"),
                                                       QStringLiteral("setaudio KOVELTA source to right")});
  // Both setaudio commands were accepted inside PlayToPcm, and channel 0 carries no music, as with
  // a single "right".
  EXPECT_LT(tunora::test::ToneLevel(twice, 0, tunora::test::kMusicHz), 0.01);
  // A one-channel file plays on both speakers whatever source is chosen.
  const auto mono = PlayToPcm(MediaFile(Media::MonoWav), {QStringLiteral("setaudio KOVELTA source to right")});
  ASSERT_TRUE(mono.valid());
  EXPECT_GT(tunora::test::ToneLevel(mono, 0, tunora::test::kMusicHz), 0.08);
}

TEST_F(MciTest, SessionLevelScalesEveryInstanceOnTheWaveOutCurve) {
  // mpv's volume is cubic: 100 * cbrt(level / 65535) makes the amplitude
  // follow the level linearly, as the wave-out level did.
  EXPECT_DOUBLE_EQ(MpvVolumeFor(1.0, 65535), 100.0);
  EXPECT_DOUBLE_EQ(MpvVolumeFor(1.0, 0), 0.0);
  const auto full = PlayToPcm(MediaFile(Media::Wav), {});
  const double fullLevel = tunora::test::ToneLevel(full, 0, tunora::test::kMusicHz);
  ASSERT_GT(fullLevel, 0.08);
  // Each measured amplitude over the full one must equal level / 65535 within 0.01; for 31868 that
  // is about 0.486, which MpvVolumeFor turns into about 78.6.
  for (quint16 level : {quint16(0), quint16(10280), quint16(31868)}) {
    SCOPED_TRACE(level);
    // The level stays set for the following play; SetUp restores 65535 for the next test.
    SetSessionLevel(level);
    const auto pcm = PlayToPcm(MediaFile(Media::Wav), {});
    EXPECT_NEAR(tunora::test::ToneLevel(pcm, 0, tunora::test::kMusicHz) / fullLevel, level / 65535.0, 0.01);
  }
}

TEST(MciRecorderTest, RecordsCommandsAndAnswersStatusFromItsTable) {
  RecordingBackend& recorder = UseRecordingBackend();
  recorder.statusReply.insert(QStringLiteral("length"), QStringLiteral("180000"));
  // Refused because nothing is open yet, yet it is still recorded, so four commands are counted
  // below.
  EXPECT_NE(mciSendString(QStringLiteral("close KOVELTA")), 0);
  EXPECT_EQ(mciSendString(QStringLiteral("open \"/x.dat\" type mpegvideo alias KOVELTA parent 0 style Child ")), 0);
  QString reply;
  EXPECT_EQ(mciSendString(QStringLiteral("status KOVELTA length"), &reply), 0);
  EXPECT_EQ(reply, "180000");
  EXPECT_EQ(mciSendString(QStringLiteral("play KOVELTA fullscreen")), 0) << "plays nothing, shows no window";
  EXPECT_EQ(recorder.commands.size(), 4);
  EXPECT_EQ(recorder.commands.last(), "play KOVELTA fullscreen");
  // Only the open command adds to the opened paths.
  EXPECT_EQ(recorder.openedPaths, QStringList{"/x.dat"});
  // The mpv backend is restored so later tests do not run against the recorder.
  UseMpvBackend();
}

}  // namespace
