// The queue panel's keys on the real TunoraPlayer under a window manager, as
// a host uses them: songs queued by typing their codes into the banner (the
// first starts at once), then F9 and Enter typed at once, each key sent as
// the keyboard sends it. Whenever the window manager hands the focus to the
// panel, Enter acts on it: it plays the panel's first row, and nothing else
// plays. (F9 Down Enter is tested beside the in-process panel tests, where
// songs play on until replaced.)
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"
#include "support/OwnXServer.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

// The real player on the demo library on an X server of the test's own under
// a window manager of its own (which the test may stop), its window up and
// focused.
class QueuePanelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << server.why().toStdString();
    ASSERT_TRUE(keys.ok()) << "no X display";
    ASSERT_TRUE(manager.ok()) << manager.why().toStdString();
    ASSERT_TRUE(folder.isValid());
    home = folder.path();
    ASSERT_EQ(LayOutDemoFolder(home), QString());
    db = home + "/karaoke.mdb";
    ASSERT_TRUE(StartPlayer(player, home, server.name()));
    ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768) && keys.FocusWindowNamed(kPlayerTitle); }, 60000))
        << "the player window did not come up";
  }
  void TearDown() override {
    manager.Pause(false);
    if (player.state() == QProcess::NotRunning) return;
    EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
    const QByteArray logged = LoggedText(home);
    EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
  }

  OwnXServer server;
  XDisplay keys{server.name()};
  WindowManager manager{keys};
  QTemporaryDir folder;
  QString home;
  QString db;
  QProcess player;
};

TEST_F(QueuePanelKeys, F9EnterPlaysThePanelsFirstRowOnTheRealPlayer) {
  for (const char* code : {"10001", "10002", "10003", "10004"}) {
    keys.TypeReal(code);
    keys.TapReal(XK_Return);
  }
  ASSERT_TRUE(WaitFor([&] { return PlayCount(db, "10001") == 1; }, 60000)) << "10001 did not start";

  keys.SetKeyPause(0);
  keys.TapReal(XK_F9);
  keys.TapReal(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10002") == 1; }, 60000)) << "F9 Enter did not play 10002";
  EXPECT_EQ(PlayCount(db, "10001"), 1);
  EXPECT_EQ(PlayCount(db, "10003") + PlayCount(db, "10004"), 0);
  Screenshot(keys, "queue-panel-keys.png");
}

// A window manager that stops answering never maps the panel F9 opens, nor
// hands it the focus: the keys typed next still go to the player window,
// which the panel blocks. They act on the panel all the same: Esc closes it,
// and the code behind it plays.
TEST_F(QueuePanelKeys, KeysActOnThePanelThatAStoppedWindowManagerNeverShows) {
  ASSERT_TRUE(manager.Pause(true)) << "the window manager could not be stopped";
  keys.TapReal(XK_F9);
  ASSERT_TRUE(WaitFor([&] { return keys.WaitsToShowAModalWindow(); }, 60000)) << "the queue panel was not shown";
  keys.TapReal(XK_Escape);
  keys.TypeReal("10002");
  keys.TapReal(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10002") == 1; }, 60000)) << "the code behind Esc did not play";
  ASSERT_TRUE(manager.Pause(false));
  EXPECT_EQ(PlayCount(db, "10001") + PlayCount(db, "10003") + PlayCount(db, "10004"), 0);
  if (HasFailure()) Screenshot(keys, "queue-panel-stopped-manager.png");
}

// Ctrl+Q and the keys behind it with a window manager that has stopped: the
// exit menu is never mapped, nor the player window "1" brings back, nor the
// queue panel F9 opens, yet each takes the keys typed for it, in order. The
// code typed in the player plays, F9 Esc opens and closes the panel, and the
// code behind it plays after it.
TEST_F(QueuePanelKeys, KeysBehindCtrlQActThroughWindowsAStoppedWindowManagerNeverShows) {
  ASSERT_TRUE(manager.Pause(true)) << "the window manager could not be stopped";
  keys.SetKeyPause(12);
  keys.PressReal(XK_Control_L, true);
  keys.TapReal(XK_q);
  keys.PressReal(XK_Control_L, false);
  keys.TapReal(XK_1);
  keys.TypeReal("10004");
  keys.TapReal(XK_Return);
  keys.TapReal(XK_F9);
  keys.TapReal(XK_Escape);
  keys.TypeReal("10001");
  keys.TapReal(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10004") == 1; }, 60000)) << "the code typed after 1 did not play";
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10001") == 1; }, 60000)) << "the code behind Esc did not play";
  EXPECT_EQ(PlayCount(db, "10002") + PlayCount(db, "10003"), 0);
  if (HasFailure()) Screenshot(keys, "ctrl-q-stopped-manager.png");
  ASSERT_TRUE(manager.Pause(false));
  keys.SetKeyPause(40);
}

}  // namespace
