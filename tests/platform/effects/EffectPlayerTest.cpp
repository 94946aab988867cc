// The sound-effect player never makes a video output, whatever file it plays,
// and it follows the session volume like the song does.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

#include "media/support/TestMedia.h"
#include "platform/basic/BasicError.h"
#include "platform/effects/EffectPlayer.h"
#include "platform/fso/FuseFolder.h"
#include "support/WaitFor.h"
#include "platform/mci/MpvBackend.h"
#include "platform/mci/MpvLibrary.h"
#include "platform/mci/MpvPlayer.h"

using tunora::test::Media;
using tunora::test::MediaFile;

namespace {

// A busy machine opens a file and its outputs late; a load ends on the
// window's events.
template <class Done>
bool Until(Done done) {
  return tunora::test::WaitFor(done, 60000);
}

bool Opened(const platform::effects::EffectPlayer& effect) {
  return Until([&] { return !effect.loading(); });
}

class EffectPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mci::SetExtraMpvOptions({{"ao", "null"}}); }
  void TearDown() override {
    platform::mci::SetExtraMpvOptions({});
    platform::mci::SetSessionLevel(65535);
  }
};

TEST_F(EffectPlayerTest, AVideoFileNeverGetsAVideoOutput) {
  // The same file in a player that allows video does configure one, so the
  // check below can tell the difference.
  QString why;
  auto withVideo = platform::mci::MpvPlayer::Create({}, &why);
  ASSERT_TRUE(withVideo);
  ASSERT_TRUE(withVideo->load(MediaFile(Media::VcdDat), platform::mci::MpvBackend::kOpenTimeoutMs, &why));
  withVideo->setPaused(false);
  EXPECT_TRUE(Until([&] { return withVideo->getString("vo-configured") == "yes"; }));
  withVideo.reset();

  // The effect sounds the whole file, and no video output comes on the way.
  platform::effects::EffectPlayer effect;
  effect.open(MediaFile(Media::VcdDat));
  effect.play();
  EXPECT_TRUE(Until([&] { return effect.isSounding(); }));
  bool video = false;
  EXPECT_TRUE(Until([&] {
    video = video || effect.videoOutputActive();
    return !effect.isSounding();
  }));
  EXPECT_FALSE(video);
}

TEST_F(EffectPlayerTest, VolumeAndSessionLevelScaleTheOutput) {
  const QString out = tunora::test::ScratchDir() + "/effect.wav";
  auto render = [&](long hundredthsOfDb) {
    QFile::remove(out);
    platform::mci::SetExtraMpvOptions({{"ao", "pcm"}, {"ao-pcm-file", out.toUtf8()}});
    {
      platform::effects::EffectPlayer effect;
      effect.setVolume(hundredthsOfDb);
      effect.open(MediaFile(Media::Wav));
      effect.play();
      EXPECT_TRUE(Opened(effect));
      EXPECT_TRUE(Until([&] { return !effect.isSounding(); }));
    }
    return tunora::test::ToneLevel(tunora::test::ReadWav(out), 0, tunora::test::kMusicHz);
  };
  const double full = render(0);
  ASSERT_GT(full, 0.08);
  EXPECT_NEAR(render(-600) / full, 0.501, 0.01) << "-6 dB halves the amplitude";
  EXPECT_LT(render(-10000), 0.0001);
  platform::mci::SetSessionLevel(31868);
  EXPECT_NEAR(render(0) / full, 31868 / 65535.0, 0.01);
}

TEST_F(EffectPlayerTest, StopWithoutAFileAndUnplayableFilesRaise) {
  platform::effects::EffectPlayer effect;
  try {
    effect.stop();
    ADD_FAILURE() << "stop without a file raised nothing";
  } catch (const platform::BasicError& e) {
    EXPECT_EQ(e.number(), platform::err::ObjectVariableNotSet);
  }
  // A missing file fails when its look, aside, answers.
  std::optional<platform::BasicError> failed;
  effect.whenOpenFails([&](const platform::BasicError& e) { failed = e; });
  effect.open(tunora::test::ScratchDir() + "/nothing here.wav");
  effect.play();
  ASSERT_TRUE(Opened(effect));
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->number(), platform::err::FileNotFound);
  EXPECT_FALSE(effect.hasFile());
  EXPECT_FALSE(effect.isSounding());
}

// Settings copied from a Windows computer name the sound in other letters
// than the disk's: the file there opens.
TEST_F(EffectPlayerTest, ASoundNamedInOtherLettersOpensTheFileThere) {
  const QString folder = tunora::test::ScratchDir() + "/letters";
  ASSERT_TRUE(QDir().mkpath(folder + "/soundfx"));
  QFile::remove(folder + "/soundfx/clap.wav");
  ASSERT_TRUE(QFile::copy(MediaFile(Media::Wav), folder + "/soundfx/clap.wav"));
  platform::effects::EffectPlayer effect;
  EXPECT_NO_THROW(effect.open(folder + "/SoundFX/CLAP.WAV"));
  ASSERT_TRUE(Opened(effect));
  EXPECT_TRUE(effect.hasFile());
}

TEST_F(EffectPlayerTest, WithoutTheMediaLibraryAnOpenRaisesWhy) {
  platform::mci::MpvLibrary::UseFileNameForTests(QStringLiteral("libtunora-no-such-mpv.so.2"));
  platform::effects::EffectPlayer effect;
  try {
    effect.open(MediaFile(Media::Wav));
    ADD_FAILURE() << "the open raised nothing";
  } catch (const platform::BasicError& e) {
    EXPECT_EQ(e.number(), platform::err::InternalError);
    EXPECT_TRUE(e.description().startsWith("libtunora-no-such-mpv.so.2 could not be loaded: "))
        << e.description().toStdString();
  }
  EXPECT_FALSE(effect.hasFile());
  EXPECT_FALSE(effect.isSounding());
  platform::mci::MpvLibrary::UseFileNameForTests({});
  effect.open(MediaFile(Media::Wav));
  ASSERT_TRUE(Opened(effect));
  EXPECT_TRUE(effect.hasFile());
}

// Sounds on a share that stops answering, at their look or at their read:
// open and play return at once; once the share answers, the one played
// sounds and the one stopped meanwhile stands silent at its start.
TEST_F(EffectPlayerTest, AnEffectWhoseFileDoesNotAnswerHoldsNobody) {
  for (const char* stall : {"--stall-stat", "--stall-read"}) {
    SCOPED_TRACE(stall);
    const QString source = tunora::test::ScratchDir() + "/share-source", mount = tunora::test::ScratchDir() + "/share";
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
    for (const char* name : {"cheer.wav", "clap.wav"}) {
      QFile::remove(source + "/" + name);
      ASSERT_TRUE(QFile::copy(MediaFile(Media::Wav), source + "/" + name));
    }
    platform::test::FuseFolder fs(source, mount, {stall, "*.wav"});
    ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
    platform::effects::EffectPlayer played, stopped;
    ASSERT_TRUE(fs.ReturnsWhileHeld([&] {
      played.open(mount + "/cheer.wav");
      played.play();
      stopped.open(mount + "/clap.wav");
      stopped.play();
      stopped.stop();
    })) << "the open waited on the share";
    ASSERT_TRUE(fs.Await("stalled ")) << "the file was never looked at";
    EXPECT_FALSE(played.isSounding());

    fs.LetGo();
    EXPECT_TRUE(Until([&] { return played.isSounding(); }));
    ASSERT_TRUE(Opened(stopped));
    EXPECT_TRUE(stopped.hasFile());
    EXPECT_FALSE(stopped.isSounding());
  }
}

// A sound whose share stops answering while it plays (its reads past its
// first 2 MB stall, some 8 s into it): the next sound opened in its place
// does not wait for it to let go.
TEST_F(EffectPlayerTest, ASoundStalledWhilePlayingIsLetGoWithoutWaiting) {
  const QString source = tunora::test::ScratchDir() + "/slow-source", mount = tunora::test::ScratchDir() + "/slow";
  ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
  QFile::remove(source + "/cheer.wav");
  ASSERT_TRUE(QFile::copy(MediaFile(Media::LongWav), source + "/cheer.wav"));
  platform::test::FuseFolder fs(source, mount,
                                {"--stall-read", "cheer.wav", "--stall-read-past", "2097152", "--read-rate", "262144"});
  ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
  platform::effects::EffectPlayer effect;
  effect.open(mount + "/cheer.wav");
  effect.play();
  ASSERT_TRUE(Until([&] { return effect.isSounding(); }));
  ASSERT_TRUE(fs.Await("stalled ")) << "the share never stalled under the sound";
  EXPECT_TRUE(fs.ReturnsWhileHeld([&] { effect.open(MediaFile(Media::Wav)); }))
      << "the next sound waited for the stalled one";
  effect.play();
  EXPECT_TRUE(Until([&] { return effect.isSounding(); }));
}

}  // namespace
