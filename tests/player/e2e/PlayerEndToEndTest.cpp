// The real TunoraPlayer, started by its Main on a temp program folder: two
// songs typed into the type-ahead search play in turn and are counted, the
// exit menu ends the program, and a clean run leaves log.txt empty.
// Screenshots of the slideshow and of a playing song land in
// $TUNORA_SCREENSHOT_DIR (default: the temp folder).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/mConfig.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "media/support/TestMedia.h"
#include "platform/app/ProgramFolder.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using tunora::test::PlayCount;
using tunora::test::Screenshot;
using tunora::test::WaitFor;
using tunora::test::XDisplay;

TEST(PlayerEndToEnd, TwoTypedSongsPlayInTurnAreCountedAndTheProgramEndsCleanly) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  const setup::LayoutResult layout = setup::LayOutProgramFolder(home, false);
  ASSERT_TRUE(layout.ok) << layout.error.toStdString();

  // The library: one album, two short songs (real media).
  platform::SetProgramFolderOverride(home);
  mConfig::write_ini("display", "votesound", "0");
  mConfig::write_ini("display", "cuttitle", "0");
  const QString db = home + "/karaoke.mdb";
  core::Conn().OpenFile(db);
  const QString albumFolder = home + "/song/Demo/";
  QDir().mkpath(albumFolder);
  library::clsAlbum album;
  album.id = "0001";
  album.nameAlbum = "Demo";
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = "pop";
  album.groupSong = "-";
  album.Memmo = "-";
  album.pathFile = albumFolder;
  ASSERT_TRUE(album.saveData("0001"));
  library::clsSong song;
  ASSERT_TRUE(song.saveDataAll("00010001", "0001", "Alpha", "artist", "1", "-", "alpha.mp3"));
  ASSERT_TRUE(song.saveDataAll("00010002", "0001", "Bravo", "artist", "1", "-", "bravo.mp3"));
  core::Conn().Close();
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::Mp3), albumFolder + "alpha.mp3"));
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::Mp3), albumFolder + "bravo.mp3"));
  platform::SetProgramFolderOverride({});
  QFile::remove(home + "/log.txt");

  QProcess player;
  ASSERT_TRUE(tunora::test::StartPlayer(player, home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";

  QThread::msleep(9000);  // the slideshow starts on the second idle tick, then every five seconds
  Screenshot(keys, "player-slideshow.png");

  keys.Type("alpha");
  keys.Tap(XK_Return);
  QThread::msleep(1500);
  keys.Type("bravo");
  keys.Tap(XK_Return);
  QThread::msleep(600);
  keys.Tap(XK_Escape);  // the bar comes back over the playing song
  QThread::msleep(700);
  Screenshot(keys, "player-playing.png");

  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "00010001") == 1 && PlayCount(db, "00010002") == 1; }, 40000))
      << "counts " << PlayCount(db, "00010001") << ", " << PlayCount(db, "00010002");

  keys.Tap(XK_q, ControlMask);
  // The exit menu once the player window has gone, however late a busy
  // machine takes it away; "2" there ends the program.
  EXPECT_TRUE(WaitFor([&] { return !keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "Ctrl+Q did not bring the exit menu";
  Screenshot(keys, "player-exit-menu.png");
  EXPECT_TRUE(tunora::test::QuitThroughExitMenu(keys, player, tunora::test::kPlayerTitle))
      << "the exit menu did not end the program";
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) player.kill();

  const QByteArray logged = tunora::test::LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
  QFile asked(home + "/answers.txt.asked");
  EXPECT_FALSE(asked.exists()) << "a box was asked";
}

}  // namespace
