// The score screen: the score from the singing count, the level text and
// sound, the fallback sound, the background picture and the display time.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "media/support/TestMedia.h"
#include "player/queue/frmMusicVote.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "support/WaitFor.h"
#include "platform/fso/FuseFolder.h"

namespace player::test {
namespace {

// The screen's sound and picture are looked at aside: their answers come
// back through the window's events.
template <class Done>
bool Until(Done done) {
  // Each wait gives up after 30000 ms.
  return tunora::test::WaitFor(done, 30000);
}

class ScoreScreenTest : public PlayerFixture {
 protected:
  void SetUp() override {
    // Levels 1 and 5 get their message texts, and Happy.WAV is copied into the home folder as the
    // fallback sound the tests below expect.
    PlayerFixture::SetUp();
    mConfig::write_ini("display", "voteLevel1", "ยอดเยี่ยม");
    mConfig::write_ini("display", "voteLevel5", "ลองอีกครั้ง");
    QFile::copy(tunora::test::MediaFile(tunora::test::Media::Wav), home->file("Happy.WAV"));
  }
};

TEST_F(ScoreScreenTest, VoteTurnsTheSingingCountIntoAScoreAndResetsIt) {
  auto* screen = core::Forms::Load<frmMusicVote>();
  // vote() turns 855 into 855 / 9 = 95 and zeroes both counters, Sound2 included, so the next vote
  // reads only the new count; 9 then gives "0".
  media::VocalCut().Sound1 = 855;
  media::VocalCut().Sound2 = 4;
  EXPECT_EQ(screen->vote(), "95");
  EXPECT_EQ(media::VocalCut().Sound1, 0);
  EXPECT_EQ(media::VocalCut().Sound2, 0);
  media::VocalCut().Sound1 = 9;
  EXPECT_EQ(screen->vote(), "0");
}

TEST_F(ScoreScreenTest, MinimumScoreKeyLiftsALowScore) {
  // The minimum-score key of 60 lifts the measured 450 / 9 = 50 to a drawn score from 50 to 60.
  mConfig::write_ini("display", "คะแนนการร้องต่ำสุด", "60");
  auto* screen = core::Forms::Load<frmMusicVote>();
  media::VocalCut().Sound1 = 450;
  const int score = screen->vote().toInt();
  EXPECT_GE(score, 50);
  EXPECT_LE(score, 60);
}

TEST_F(ScoreScreenTest, ShowsLevelTextAndScoreAndPlaysTheBandSound) {
  const QString cheer = tunora::test::MediaFile(tunora::test::Media::MonoWav);
  // A score of 96 falls in band 1, whose sound comes from FX slot 12.
  mConfig::write_ini("FX", "12", cheer);
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "96";
  // The first Timer2 tick shows the level text and the score followed by "คะแนน " with its
  // trailing space, copies it to lblShow and stops Timer2.
  screen->Timer2_Timer();
  EXPECT_EQ(screen->lblShow2->text(), "ยอดเยี่ยม\n96 คะแนน ");
  EXPECT_EQ(screen->lblShow->text(), screen->lblShow2->text());
  EXPECT_FALSE(screen->Timer2->isActive());
  // The sound is looked at and played aside, so the test waits for it rather than checking at
  // once.
  EXPECT_TRUE(Until([&] { return screen->PlayedSound() == cheer; })) << screen->PlayedSound().toStdString();
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ScoreScreenTest, MissingSlotFilePlaysHappyWav) {
  // Score 1 is band 5, slot 16; its file does not exist, so Happy.WAV from the home folder plays.
  mConfig::write_ini("FX", "16", home->file("soundFX/gone.wav"));
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "1";
  screen->Timer2_Timer();
  EXPECT_EQ(screen->lblShow2->text(), "ลองอีกครั้ง\n1 คะแนน ");
  EXPECT_TRUE(Until([&] { return screen->PlayedSound() == home->file("Happy.WAV"); }))
      << screen->PlayedSound().toStdString();
}

TEST_F(ScoreScreenTest, ClosesAfterTheConfiguredSecondsOrOnEsc) {
  // With votesoundnum 3 the screen stays through two Timer1 ticks and unloads on the third.
  mConfig::write_ini("display", "votesoundnum", "3");
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "70";
  screen->show();
  screen->Timer2_Timer();
  screen->Timer1_Timer();
  screen->Timer1_Timer();
  EXPECT_TRUE(core::Forms::IsLoaded<frmMusicVote>());
  screen->Timer1_Timer();
  EXPECT_FALSE(core::Forms::IsLoaded<frmMusicVote>());
  // Flush lets the unloaded screen be deleted before a fresh one is loaded.
  Flush();

  screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "70";
  screen->show();
  screen->Timer2_Timer();
  // Releasing Esc closes the screen before its time runs out.
  QTest::keyRelease(screen, Qt::Key_Escape);
  EXPECT_FALSE(core::Forms::IsLoaded<frmMusicVote>());
}

TEST_F(ScoreScreenTest, AZeroScoreUnloadsAtTheFirstTick) {
  auto* screen = core::Forms::Load<frmMusicVote>();
  // A zero score unloads the screen at the first tick and plays no sound.
  screen->g_vote = "0";
  screen->Timer2_Timer();
  EXPECT_FALSE(core::Forms::IsLoaded<frmMusicVote>());
  EXPECT_TRUE(screen->PlayedSound().isEmpty());
}

TEST_F(ScoreScreenTest, MissingScorePictureFallsBackToTitleJpg) {
  // A missing score picture falls back to title.jpg and that path is written back to config.ini;
  // with title.jpg gone too, the stored path is emptied and txtPath left blank.
  mConfig::write_ini("display", "PathPicVote", home->file("gone.jpg"));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(home->file("title.jpg")));
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->Timer2->stop();  // its tick would close a screen without a score
  EXPECT_TRUE(Until([&] { return !screen->prmPic->pixmap().isNull(); }));
  EXPECT_EQ(screen->txtPath, home->file("title.jpg"));
  EXPECT_EQ(Ini("display", "PathPicVote"), home->file("title.jpg"));
  core::Forms::Unload<frmMusicVote>();
  Flush();

  QFile::remove(home->file("title.jpg"));
  mConfig::write_ini("display", "PathPicVote", home->file("gone.jpg"));
  screen = core::Forms::Load<frmMusicVote>();
  screen->Timer2->stop();
  EXPECT_TRUE(Until([&] { return Ini("display", "PathPicVote").isEmpty(); }));
  EXPECT_EQ(screen->txtPath, "");
}

// The level sound and the picture on a share that stops answering, at their
// looks or at their reads: the score shows at once and Esc closes the
// screen; once the share answers, the level sound plays.
TEST_F(ScoreScreenTest, ASoundAndPictureThatDoNotAnswerHoldNeitherTheScoreNorItsKeys) {
  // Each pass stalls the share either when a file is looked at or when it is read; both cheer.mp3
  // and score.jpg are held the same way.
  for (const char* stall : {"--stall-stat", "--stall-read"}) {
    SCOPED_TRACE(stall);
    const QString source = home->file(QString("share-source") + stall), mount = home->file(QString("share") + stall);
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
    ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::LongMp3), source + "/cheer.mp3"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(source + "/score.jpg"));
    platform::test::FuseFolder fs(source, mount, {stall, "cheer.mp3", stall, "score.jpg"});
    ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
    mConfig::write_ini("FX", "12", mount + "/cheer.mp3");
    mConfig::write_ini("display", "PathPicVote", mount + "/score.jpg");
    frmMusicVote* screen = nullptr;
    // Loading the screen and running its first tick must return while the share is held, so
    // neither the sound nor the picture is waited on there.
    ASSERT_TRUE(fs.ReturnsWhileHeld([&] {
      screen = core::Forms::Load<frmMusicVote>();
      screen->g_vote = "96";
      screen->Timer2_Timer();
    })) << "the score screen waited on the share";
    // The share reports a stall, so the screen did reach for a file on it while the score already
    // showed and nothing sounded.
    ASSERT_TRUE(fs.Await("stalled ")) << "nothing on the share was looked at";
    EXPECT_EQ(screen->lblShow2->text(), "ยอดเยี่ยม\n96 คะแนน ");
    EXPECT_FALSE(screen->Sounding());

    fs.LetGo();
    // Once the share answers, the band 1 sound from FX slot 12 starts playing.
    EXPECT_TRUE(Until([&] { return screen->Sounding(); }));
    EXPECT_EQ(screen->PlayedSound(), mount + "/cheer.mp3");
    screen->show();
    QTest::keyRelease(screen, Qt::Key_Escape);
    EXPECT_FALSE(core::Forms::IsLoaded<frmMusicVote>());
    Flush();
  }
}

}  // namespace
}  // namespace player::test
