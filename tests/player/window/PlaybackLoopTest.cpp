// The one-second playback loop and the song start of the player window.
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "media/modKara.h"
#include "platform/mci/RecordingBackend.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmMusicVote.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

// Two albums each hold a file named AVSEQ01.DAT, so a test can tell from the opened path which
// album's file the loop chose; with Timer1 stopped, each Tick is exactly one pass of the loop.
class PlaybackLoop : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "AlbumA");
    AddAlbum("0002", "AlbumB");
    pathA = AddSong("00010001", "0001", "เพลงหนึ่ง", "AVSEQ01.DAT");
    pathB = AddSong("00020001", "0002", "เพลงสอง", "AVSEQ01.DAT");
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    main->Timer1->stop();  // the test drives the ticks
    // Throws away the media commands sent during start-up, so later calls see only what the test's
    // own steps sent.
    TakeCommands();
  }
  // Builds a six-cell queue row with the file key, the song id and an optional start mark in its
  // third to fifth places; the default empty mark is the no-mark case of the intro-skip table.
  QStringList Row(const QString& key, const QString& id, const QString& mark = {}) {
    return {"1", "title", key, id, mark, ""};
  }
  // Because TakeCommands clears the log, each call returns only the seeks sent since the previous
  // call.
  QStringList Seeks() {
    QStringList seeks;
    for (const QString& c : TakeCommands())
      if (c.startsWith("seek")) seeks << c;
    return seeks;
  }
  QString pathA, pathB;
  frmMain* main = nullptr;
};

// Both rows carry the same key, so only the song id tells the albums apart: row zero names album
// B's song.
TEST_F(PlaybackLoop, TakesRowZeroBySongIdCountsTheStartAndHidesTheBar) {
  Enqueue(Row("AVSEQ01.DAT", "00020001"));
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Tick(main);
  // Album B's file, not album A's file of the same name.
  ASSERT_FALSE(device->openedPaths.isEmpty());
  EXPECT_EQ(device->openedPaths.last(), pathB);
  EXPECT_EQ(PlayCount("00020001"), 1);
  EXPECT_EQ(PlayCount("00010001"), 0);
  // Only the second row is left, so the started row was taken off the queue.
  EXPECT_EQ(QueueKeys(), QStringList{"AVSEQ01.DAT"});
  EXPECT_EQ(main->TimeShowPic, 0);
  EXPECT_EQ(main->TempoStep(), 50);
  EXPECT_FALSE(main->lblSetHelp->isVisible());
  auto* bar = core::Forms::IfLoaded<frmBarMusicControl>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  // The bar is hidden and its HideShow is -1 once a song starts.
  EXPECT_EQ(bar->HideShow, -1);
  EXPECT_TRUE(bar->g_strTitle.contains("เพลงสอง"));
}

// Each Tick deals with one row here: the first drops the missing file, the second drops the empty
// key, and only the third opens a file.
TEST_F(PlaybackLoop, MissingFileAndEmptyKeyRowsAreDroppedAndTheQueueGoesOn) {
  Enqueue(Row("gone.mp3", "99999999"));
  Enqueue(Row("", ""));
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Tick(main);  // the missing file leaves without a message
  EXPECT_TRUE(device->openedPaths.isEmpty());
  // The missing-file row is gone with nothing opened and, as the next check shows, nothing logged.
  EXPECT_EQ(Queue()->ListCount(), 2);
  EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
  Tick(main);  // the empty key leaves, logged
  EXPECT_TRUE(device->openedPaths.isEmpty());
  EXPECT_EQ(Queue()->ListCount(), 1);
  // Only the empty-key row writes to the log, under the name frmMain.Timer1_Timer.
  EXPECT_TRUE(LogText().contains("frmMain.Timer1_Timer")) << LogText().toStdString();
  Tick(main);
  ASSERT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(device->openedPaths.last(), pathA);
  EXPECT_EQ(PlayCount("00010001"), 1);
}

// An "open" row carries a full path in the song id's place; that path is played as given, shown as
// the bar's title, and no library count changes.
TEST_F(PlaybackLoop, OpenRowPlaysItsPathAndCountsNothing) {
  const QString file = home->write("elsewhere/my song.mp3", "x");
  Enqueue({"1", "my song", "open", file, "0", "0"});
  Tick(main);
  ASSERT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(device->openedPaths.last(), file);
  EXPECT_EQ(core::Forms::IfLoaded<frmBarMusicControl>()->g_strTitle, file);
  // A sum of 0 shows that neither library song was counted.
  EXPECT_EQ(PlayCount("00010001") + PlayCount("00020001"), 0);
}

TEST_F(PlaybackLoop, IntroSkipFollowsCuttitleCuttilenumAndTheRowsMark) {
  struct Case {
    const char* cuttitle;
    const char* cuttilenum;
    const char* mark;
    long expected;  // -1: no seek
  };
  // Reading the table: cuttilenum 0 gives a seek to 50 even with a 30000 mark; cuttilenum 3 uses
  // the row's mark of 30000, or seeks to 5300 with no mark; cuttilenum 7 with no mark seeks to
  // 6100; cuttitle 0 sends no seek.
  const Case cases[] = {
      {"1", "0", "30000", 50}, {"1", "3", "30000", 30000}, {"1", "3", "", 5300},
      {"1", "7", "", 6100},    {"0", "3", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cuttitle) + "/" + c.cuttilenum + "/" + c.mark);
    mConfig::write_ini("display", "cuttitle", c.cuttitle);
    mConfig::write_ini("display", "cuttilenum", c.cuttilenum);
    // Every case starts with the device answering length 0 and position 0, so no case sees the
    // status left by the one before.
    SetStatus(0, 0);
    Enqueue(Row("AVSEQ01.DAT", "00010001", c.mark));
    Tick(main);
    const QStringList seeks = Seeks();
    if (c.expected < 0) {
      // "to [1-9]" fails on any seek to a nonzero position; a seek to 0 still passes.
      EXPECT_TRUE(seeks.filter(QRegularExpression("to [1-9]")).isEmpty()) << seeks.join("|").toStdString();
    } else {
      // The "$" anchors the number at the end, so "to 50" never matches "to 5000"; exactly one
      // matching seek is expected.
      EXPECT_TRUE(seeks.filter(QRegularExpression(QString("to %1$").arg(c.expected))).size() == 1)
          << seeks.join("|").toStdString();
    }
    // An empty mark converts to 0.
    EXPECT_EQ(main->StartOffset(), QString(c.mark).toDouble());
  }
}

// A mark, a tempo change and music-off set for one song must not carry over into the next start.
TEST_F(PlaybackLoop, EveryStartTakesItsOwnMarkTempoAndMusicOn) {
  mConfig::write_ini("display", "cuttitle", "1");
  mConfig::write_ini("display", "cuttilenum", "3");
  Enqueue(Row("AVSEQ01.DAT", "00010001", "30000"));
  Tick(main);
  EXPECT_EQ(Seeks().filter(QRegularExpression("to 30000$")).size(), 1);
  main->Form_KeyDown(45, 0);   // Insert: faster
  main->Form_KeyDown(119, 0);  // F8: music off
  EXPECT_EQ(main->TempoStep(), 55);
  EXPECT_EQ(modKara::AudioOff, -1);
  // Cleared so that the seeks checked below come from showMovie alone.
  TakeCommands();
  // A play-now start (hit list, list search) passes no mark of the loop's row.
  main->showMovie(pathB, main->PicShow);
  // With no mark passed, this start seeks to the same 5300 as the table's cuttitle 1 / cuttilenum
  // 3 case with no mark.
  EXPECT_EQ(Seeks().filter(QRegularExpression("to 5300$")).size(), 1);
  EXPECT_EQ(main->StartOffset(), 0);
  EXPECT_EQ(main->TempoStep(), 50);
  EXPECT_EQ(modKara::AudioOff, 0);
}

// With cutka 1, a start sends a setaudio command naming "left", and VocalCut's g_cutka is 1.
TEST_F(PlaybackLoop, VocalModeIsAppliedToEveryStartedSong) {
  mConfig::write_ini("display", "cutka", "1");
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Tick(main);
  const QStringList commands = TakeCommands();
  EXPECT_FALSE(commands.filter(QRegularExpression("setaudio .*left")).isEmpty()) << commands.join("|").toStdString();
  EXPECT_EQ(media::VocalCut().g_cutka, 1);
}

TEST_F(PlaybackLoop, SongOverResetsTheBarAndTheLoopGoesIdle) {
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Tick(main);
  // A position of 90000 in a length of 180000 is halfway, and the test expects sldTime 50.
  SetStatus(180000, 90000);
  Tick(main);  // playing: the bar follows
  auto* bar = core::Forms::IfLoaded<frmBarMusicControl>();
  EXPECT_EQ(media::VocalCut().sldTime, 50);
  EXPECT_EQ(main->TimeShowPic, 0);
  // A position equal to the length is read as the song being over.
  SetStatus(180000, 180000);
  Tick(main);  // over: closed, nothing queued
  EXPECT_EQ(main->TimeShowPic, -1);
  EXPECT_EQ(bar->lblTime->text(), ":: 00:00 ::");
  EXPECT_EQ(media::VocalCut().sldTime, 0);
  EXPECT_FALSE(TakeCommands().filter(QRegularExpression("^close")).isEmpty());
  // The tick that closes the song does not start the slideshow timer; only the next, idle tick
  // does.
  EXPECT_FALSE(main->Timer2->isActive());
  Tick(main);  // idle: the slideshow runs
  EXPECT_TRUE(main->Timer2->isActive());
}

// With votesound 1 and a positive score, the song's end opens the score window, and the loop holds
// the next row until that window closes.
TEST_F(PlaybackLoop, TheLoopWaitsForTheScoreScreenBeforeTheNextSong) {
  mConfig::write_ini("display", "votesound", "1");
  mConfig::write_ini("display", "votesoundnum", "2");
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Enqueue(Row("AVSEQ01.DAT", "00020001"));
  Tick(main);
  media::VocalCut().Sound1 = 900;  // sung for three minutes
  SetStatus(180000, 180000);
  Tick(main);  // song over: the score screen comes up
  auto* score = core::Forms::IfLoaded<frmMusicVote>();
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(score->isVisible());
  EXPECT_GT(score->g_vote.toInt(), 0);
  EXPECT_EQ(device->openedPaths.size(), 1);
  Tick(main);  // no tick runs while it is up
  EXPECT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(Queue()->ListCount(), 1);
  // The score window's own timer is driven by hand, one call per tick.
  score->Timer1_Timer();
  score->Timer1_Timer();  // its two seconds are over: it closes
  // Flush handles what the closing posted, and the loop's next start then completes without
  // another Tick.
  Flush();
  WaitForSongFileLook(main);
  ASSERT_EQ(device->openedPaths.size(), 2);
  EXPECT_EQ(device->openedPaths.last(), pathB);
  EXPECT_EQ(Queue()->ListCount(), 0);
}

// The loop runs twice: votesound 1 with a zero score, then votesound 2 with a score. In both
// passes no score window is visible and the second row starts in the same tick.
TEST_F(PlaybackLoop, NoScoreScreenForAZeroScoreOrAnotherSetting) {
  for (const char* votesound : {"1", "2"}) {
    mConfig::write_ini("display", "votesound", votesound);
    Enqueue(Row("AVSEQ01.DAT", "00010001"));
    Enqueue(Row("AVSEQ01.DAT", "00020001"));
    Tick(main);
    media::VocalCut().Sound1 = std::string(votesound) == "1" ? 0 : 900;
    SetStatus(180000, 180000);
    Tick(main);
    // IsLoaded is checked first, so IfLoaded's result is used only when the window exists.
    EXPECT_FALSE(core::Forms::IsLoaded("frmMusicVote") && core::Forms::IfLoaded<frmMusicVote>()->isVisible());
    EXPECT_EQ(device->openedPaths.last(), pathB);  // the next song started at once
    // Clears both rows and the status, so the second pass starts fresh.
    Queue()->clearQueue();
    SetStatus(0, 0);
  }
}

// TimeShowPic -1 is the idle state in which the slideshow would start; with MenuActive -1, neither
// the tick nor PlayMovice opens the file, the row stays queued, and Timer2 stays off.
TEST_F(PlaybackLoop, SuspendedLoopNeitherStartsNorShowsTheSlideshow) {
  main->TimeShowPic = -1;
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  MenuActive = -1;
  Tick(main);
  main->PlayMovice(pathA);
  EXPECT_TRUE(device->openedPaths.isEmpty());
  EXPECT_EQ(Queue()->ListCount(), 1);
  EXPECT_FALSE(main->Timer2->isActive());
  // TearDown also sets it back to 0.
  MenuActive = 0;
}

// A play-now of a file that is missing sends no close to the song already playing, and the queued
// row stays.
TEST_F(PlaybackLoop, PlayNowOfAMissingFileKeepsThePlayingSong) {
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Tick(main);
  TakeCommands();
  Enqueue(Row("gone.mp3", "x"));
  main->PlayMovice(home->file("song/gone.mp3"), 0);
  WaitForSongFileLook(main);
  EXPECT_TRUE(TakeCommands().filter(QRegularExpression("^close")).isEmpty());
  EXPECT_EQ(Queue()->ListCount(), 1);
}

// With changMode 1 the row still starts and leaves the queue, but frmFindMusic is never loaded.
TEST_F(PlaybackLoop, ListSearchModeNeverLoadsTheListSearchWindow) {
  mConfig::write_ini("display", "changMode", "1");
  Enqueue(Row("AVSEQ01.DAT", "00010001"));
  Tick(main);
  EXPECT_FALSE(core::Forms::IsLoaded("frmFindMusic"));
  EXPECT_EQ(Queue()->ListCount(), 0);
}

}  // namespace
}  // namespace player::test
