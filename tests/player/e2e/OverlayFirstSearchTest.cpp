// The first search after a fresh start, as a karaoke host types it: the real
// TunoraPlayer on a program folder laid out with its demo album, under a
// window manager (which decides when the focus moves to the search overlay).
// "1", a pause, "0004" and Enter must play and count song 10004, and the
// overlay must open centred at the top of the screen.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

constexpr int kScreenWidth = 1280;
constexpr int kOverlayWidth = 10680 / 15;
constexpr int kOverlayHeight = 1290 / 15;

TEST(PlayerFirstSearch, TypedWithAPauseUnderAWindowManagerPlaysAndCountsTheTypedSong) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home), QString());
  const QString db = home + "/karaoke.mdb";
  for (const char* id : {"10001", "10002", "10003", "10004"}) ASSERT_EQ(PlayCount(db, id), 0) << id;

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(kScreenWidth, 768).has_value(); }, 30000))
      << "the player window did not come up";
  QThread::msleep(2500);  // the load's own focus grab and the overlay's first ticks

  // The window manager may leave the focus on the player window while the
  // banner maps and slides in: here it stays there for every key.
  const auto typeAtPlayer = [&](const char* text) {
    for (const char* c = text; *c; ++c) {
      ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
      keys.Tap(static_cast<unsigned long>(*c));
    }
  };
  typeAtPlayer("1");
  QThread::msleep(300);
  typeAtPlayer("0004");
  // The banner has slid in, centred, whatever the window manager did at its
  // first mapping.
  std::optional<QPoint> overlay;
  EXPECT_TRUE(WaitFor(
      [&] {
        overlay = keys.WindowOfSize(kOverlayWidth, kOverlayHeight);
        return overlay && overlay->y() >= 0;
      },
      5000));
  ASSERT_TRUE(overlay.has_value()) << "no overlay on screen";
  EXPECT_EQ(overlay->x(), (kScreenWidth - kOverlayWidth) / 2);
  Screenshot(keys, "overlay-first-opening.png");
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Tap(XK_Return);

  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10004") == 1; }, 30000)) << "10004 was not played";
  EXPECT_EQ(PlayCount(db, "10001") + PlayCount(db, "10002") + PlayCount(db, "10003"), 0);

  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

}  // namespace
