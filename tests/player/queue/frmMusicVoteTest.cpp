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

namespace player::test {
namespace {

class ScoreScreenTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    mConfig::write_ini("display", "voteLevel1", "ยอดเยี่ยม");
    mConfig::write_ini("display", "voteLevel5", "ลองอีกครั้ง");
    QFile::copy(tunora::test::MediaFile(tunora::test::Media::Wav), home->file("Happy.WAV"));
  }
};

TEST_F(ScoreScreenTest, VoteTurnsTheSingingCountIntoAScoreAndResetsIt) {
  auto* screen = core::Forms::Load<frmMusicVote>();
  media::VocalCut().Sound1 = 855;
  media::VocalCut().Sound2 = 4;
  EXPECT_EQ(screen->vote(), "95");
  EXPECT_EQ(media::VocalCut().Sound1, 0);
  EXPECT_EQ(media::VocalCut().Sound2, 0);
  media::VocalCut().Sound1 = 9;
  EXPECT_EQ(screen->vote(), "0");
}

TEST_F(ScoreScreenTest, MinimumScoreKeyLiftsALowScore) {
  mConfig::write_ini("display", "คะแนนการร้องต่ำสุด", "60");
  auto* screen = core::Forms::Load<frmMusicVote>();
  media::VocalCut().Sound1 = 450;
  const int score = screen->vote().toInt();
  EXPECT_GE(score, 50);
  EXPECT_LE(score, 60);
}

TEST_F(ScoreScreenTest, ShowsLevelTextAndScoreAndPlaysTheBandSound) {
  const QString cheer = tunora::test::MediaFile(tunora::test::Media::MonoWav);
  mConfig::write_ini("FX", "12", cheer);
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "96";
  screen->Timer2_Timer();
  EXPECT_EQ(screen->lblShow2->text(), "ยอดเยี่ยม\n96 คะแนน ");
  EXPECT_EQ(screen->lblShow->text(), screen->lblShow2->text());
  EXPECT_EQ(screen->PlayedSound(), cheer);
  EXPECT_FALSE(screen->Timer2->isActive());
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ScoreScreenTest, MissingSlotFilePlaysHappyWav) {
  mConfig::write_ini("FX", "16", home->file("soundFX/gone.wav"));
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "1";
  screen->Timer2_Timer();
  EXPECT_EQ(screen->lblShow2->text(), "ลองอีกครั้ง\n1 คะแนน ");
  EXPECT_EQ(screen->PlayedSound(), home->file("Happy.WAV"));
}

TEST_F(ScoreScreenTest, ClosesAfterTheConfiguredSecondsOrOnEsc) {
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
  Flush();

  screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "70";
  screen->show();
  screen->Timer2_Timer();
  QTest::keyRelease(screen, Qt::Key_Escape);
  EXPECT_FALSE(core::Forms::IsLoaded<frmMusicVote>());
}

TEST_F(ScoreScreenTest, AZeroScoreUnloadsAtTheFirstTick) {
  auto* screen = core::Forms::Load<frmMusicVote>();
  screen->g_vote = "0";
  screen->Timer2_Timer();
  EXPECT_FALSE(core::Forms::IsLoaded<frmMusicVote>());
  EXPECT_TRUE(screen->PlayedSound().isEmpty());
}

TEST_F(ScoreScreenTest, MissingScorePictureFallsBackToTitleJpg) {
  mConfig::write_ini("display", "PathPicVote", home->file("gone.jpg"));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(home->file("title.jpg")));
  auto* screen = core::Forms::Load<frmMusicVote>();
  EXPECT_EQ(screen->txtPath, home->file("title.jpg"));
  EXPECT_EQ(Ini("display", "PathPicVote"), home->file("title.jpg"));
  core::Forms::Unload<frmMusicVote>();
  Flush();

  QFile::remove(home->file("title.jpg"));
  mConfig::write_ini("display", "PathPicVote", home->file("gone.jpg"));
  screen = core::Forms::Load<frmMusicVote>();
  EXPECT_EQ(screen->txtPath, "");
  EXPECT_EQ(Ini("display", "PathPicVote"), "");
}

}  // namespace
}  // namespace player::test
