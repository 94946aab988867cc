// A library copied from a Windows karaoke computer: the album folder and the
// song's file name stored in other letters than the disk's. The queue finds
// the file without regard to case; the real media channel opens that file,
// the song plays and its play is counted.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "media/Form1.h"
#include "media/modKara.h"
#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/ui/Ui.h"
#include "player/queue/QueueEntry.h"
#include "player/queue/frmPlayList.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/frmMain.h"
#include "setup/ProgramFolderLayout.h"
#include "support/TempHome.h"

namespace player {
namespace {

// Polls the condition every 50 ms through QTest::qWait, which keeps the event loop running so
// timers and playback can make progress meanwhile. It gives up after ms milliseconds and then
// returns the condition's value once more, so a success that lands just at the deadline still
// counts.
template <class Condition>
bool WaitFor(Condition condition, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < ms) QTest::qWait(50);
  return condition();
}

// Skips instead of failing when the platform is not xcb, since the real media channel needs an X
// display to open its window.
TEST(SongInOtherLetters, ThePlayerPlaysAndCountsIt) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs X (run under xvfb-run)";
  core::SetFlavour(core::Flavour::Player);
  tunora::test::TempHome home;
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  // The program folder is laid out in the temporary home before the data source and connection are
  // set up. The old log is removed so that any log content found at the end was written during
  // this run.
  ASSERT_TRUE(setup::LayOutProgramFolder(home.path(), false).ok);
  QFile::remove(mConfig::LogFilePath());
  ASSERT_TRUE(modODBC::Set_ODBC());
  ASSERT_TRUE(modMain::ConnectData());
  platform::mci::UseMpvBackend();
  // A null audio output lets the song play on a machine without a sound device.
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  MenuActive = 0;

  ASSERT_TRUE(QDir().mkpath(home.file("song/kara")));
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::VcdDat), home.file("song/kara/avseq02.dat")));
  library::clsAlbum album;
  album.id = "0001";
  album.nameAlbum = "ชุดจากวินโดวส์";
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = "pop";
  album.groupSong = "label";
  album.Memmo = "-";
  // The album path is stored as "SONG/KARA" and the song file as "AVSEQ02.DAT", while on disk both
  // are lower case. A case-sensitive lookup would miss the file.
  album.pathFile = home.file("SONG/KARA") + "/";
  ASSERT_TRUE(album.saveData("0001"));
  ASSERT_TRUE(library::clsSong().saveDataAll("00010001", "0001", "ใจสั่งมา", "artist", "1", "-", "AVSEQ02.DAT"));

  ShowPlayerWindows();
  frmMain* main = core::Forms::IfLoaded<frmMain>();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();  // the test drives the tick
  core::Forms::Load<frmPlayList>()->appendEntry(QueueEntry({"1", "ใจสั่งมา", "AVSEQ02.DAT", "00010001", "", ""}));
  // With the timer stopped, this single manual tick is what takes the queued entry and starts it.
  main->Timer1_Timer();

  // The song's vote column serves as its play counter, so one play must move it from its saved
  // value to 1.
  auto playCount = [] { return core::Conn().Scalar("SELECT vote FROM song WHERE id = '00010001'").toInt(); };
  EXPECT_TRUE(WaitFor([&] { return playCount() == 1; }, 60000)) << "counted " << playCount();
  EXPECT_TRUE(WaitFor([&] { return modKara::GetMusicPos() > 0; }, 60000)) << "the song plays";
  EXPECT_GT(modKara::GetMusicLength(), 3000);
  // Once the song has started, the queue must be empty: the tick took the entry off the list.
  EXPECT_EQ(core::Forms::Load<frmPlayList>()->ListCount(), 0);
  QFile log(mConfig::LogFilePath());
  EXPECT_FALSE(log.exists() && log.size() > 0) << "log.txt: " << (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : "");
  // No message box or other scripted question may have been raised while the song was found and
  // played.
  EXPECT_TRUE(platform::ui::Script::Asked().isEmpty());

  // Teardown stops the music before the forms are unloaded. Form1 is unloaded on its own when it
  // is still loaded. Options and script answers are reset after the connection is closed, so later
  // tests start from defaults.
  modKara::CloseMusic();
  core::Forms::UnloadAll();
  if (media::Form1::IfLoaded()) media::Form1::Unload();
  QTest::qWait(50);
  core::Conn().Close();
  platform::mci::SetExtraMpvOptions({});
  platform::ui::Script::Reset();
}

}  // namespace
}  // namespace player
