// The sound-effect player: real mpv instances on a timed null output.
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "media/clsSTMovie.h"
#include "media/support/TestMedia.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/ui/Ui.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

using tunora::test::Media;
using tunora::test::MediaFile;

namespace {

// An effect's file loads aside: its answer comes back through the window's
// events.
template <class Done>
bool Until(Done done) {
  // WaitFor gets a bound of 60000, and a false result from Until means the condition never held
  // within it; loads finish through the event loop, so a plain check right after a call could see
  // the old state.
  return tunora::test::WaitFor(done, 60000);
}

class clsSTMovieTest : public ::testing::Test {
 protected:
  // mpv's null audio output lets real players run and keep time without a sound device; the
  // flavour and the UI script are set for every test because a test may change them.
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    platform::ui::Script::Enable();
    platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  }
  // The failure test switches to the Manager flavour, and the null output would otherwise carry
  // over into later tests that set their own mpv options.
  void TearDown() override {
    core::SetFlavour(core::Flavour::Player);
    platform::mci::SetExtraMpvOptions({});
  }
  // Failures are written to log.txt in the temporary home, so an empty log shows that no method
  // reported an error.
  QString Log() { return QString::fromLatin1(home.read("log.txt")); }
  tunora::test::TempHome home;
};

TEST_F(clsSTMovieTest, VolumeIsClampedAndWrittenBack) {
  clsSTMovie effect;
  // The volume is kept within -10000..0 and written back through the reference: 100 becomes 0,
  // -20000 becomes -10000, and -2500, 0 and -10000 stay as they are.
  const std::pair<long, long> cases[] = {{100, 0}, {-20000, -10000}, {-2500, -2500}, {0, 0}, {-10000, -10000}};
  for (auto [given, expected] : cases) {
    long volume = given;
    effect.ST_SetVolume(volume);
    EXPECT_EQ(volume, expected) << given;
  }
  // Clamping an out-of-range volume is not an error and leaves no log entry.
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(clsSTMovieTest, TwoInstancesSoundTogether) {
  clsSTMovie cheer, jingle;
  cheer.ST_OpenFile(MediaFile(Media::Mp3), 0, 0, 0, 0, 0);
  jingle.ST_OpenFile(MediaFile(Media::Wav), 0, 0, 0, 0, 0);
  // Opening only loads the file; the effect sounds only after ST_Play.
  EXPECT_FALSE(cheer.isSounding()) << "an opened effect waits for play";
  cheer.ST_Play();
  jingle.ST_Play();
  // Each clsSTMovie has its own player, so two effects sound at the same time.
  EXPECT_TRUE(Until([&] { return cheer.isSounding() && jingle.isSounding(); }));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(clsSTMovieTest, ASecondOpenEndsTheFirstSoundAndStopRewinds) {
  clsSTMovie effect;
  effect.ST_OpenFile(MediaFile(Media::LongMp3));
  effect.ST_Play();
  ASSERT_TRUE(Until([&] { return effect.isSounding(); }));
  effect.ST_OpenFile(MediaFile(Media::Wav));
  EXPECT_FALSE(effect.isSounding()) << "the new file waits stopped at its start";
  effect.ST_Play();
  EXPECT_TRUE(Until([&] { return effect.isSounding(); }));
  effect.ST_Stop();
  EXPECT_FALSE(effect.isSounding());
  effect.ST_Play();
  // No wait is needed here: the file is already loaded, so play after a stop sounds at once.
  EXPECT_TRUE(effect.isSounding()) << "after a stop it plays again from the start";
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(clsSTMovieTest, AVideoFileSlotPlaysItsSound) {
  // That no video output is ever made is shown with the player itself
  // (tests/platform/effects).
  clsSTMovie effect;
  // A video CD file is opened in an effect slot and only its sound is checked.
  effect.ST_OpenFile(MediaFile(Media::VcdDat), 0, 0, 0, 0, 12345);
  effect.ST_Play();
  EXPECT_TRUE(Until([&] { return effect.isSounding(); }));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(clsSTMovieTest, FailuresAreLoggedPerMethodAndTheManagerStopIsSilent) {
  {
    clsSTMovie fresh;
    fresh.ST_Stop();
    // A stop on an effect that never opened anything gives exactly one log entry, named by class
    // and method.
    EXPECT_TRUE(Log().contains("clsSTMovie.ST_Stop=91 '  ")) << Log().toStdString();
    EXPECT_EQ(Log().count("clsSTMovie"), 1);
    fresh.ST_Play();
    EXPECT_FALSE(fresh.isSounding());
  }
  {
    clsSTMovie broken;
    // A file with a .wav name but text content opens without an immediate error; the failure comes
    // back later and is logged under ST_OpenFile.
    broken.ST_OpenFile(home.write("notes.wav", "not a sound"));
    broken.ST_Play();
    EXPECT_TRUE(Until([&] { return Log().contains("clsSTMovie.ST_OpenFile="); })) << Log().toStdString();
    EXPECT_FALSE(broken.isSounding());
  }
  // The count is taken before switching flavour, so the comparison below sees only what the
  // manager's stop adds.
  const int entries = Log().count("clsSTMovie");
  core::SetFlavour(core::Flavour::Manager);
  clsSTMovie managers;
  managers.ST_Stop();
  EXPECT_EQ(Log().count("clsSTMovie"), entries);
}

}  // namespace
