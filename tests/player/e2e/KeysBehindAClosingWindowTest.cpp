// Keys a host types right behind the key that closes one of the player's
// windows, all sent at once through the keyboard (XTest) to the real
// TunoraPlayer under a window manager: the X server hands them to the closing
// window until the window manager has moved the focus on. Each goes where the
// host meant it once that window is gone, in the order typed, so that a code
// typed with Enter plays exactly that song: after Esc on the list search,
// after "1" in the exit menu, after Esc on the queue panel.
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <vector>

#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

// The list search's size as a fresh program folder shows it (at its widest).
constexpr int kListSearchWidth = 10200 / 15;
constexpr int kListSearchHeight = 2880 / 15;

struct Sequence {
  const char* name;
  const char* changMode;  // "1": letters and codes open the list search
  // Brings up the window the keys close; true once it holds the focus.
  std::function<bool(XDisplay&)> open;
  std::vector<unsigned long> atOnce;  // the closing key, then the keys behind it
};

bool ListSearchUp(XDisplay& keys) {
  keys.TapReal(XK_1);
  return WaitFor([&] { return keys.FocusedWindowSize() == QSize(kListSearchWidth, kListSearchHeight); }, 60000);
}

bool ExitMenuUp(XDisplay& keys) {
  keys.Tap(XK_q, ControlMask);
  const QSize screen = keys.ScreenSize();
  return WaitFor(
      [&] {
        if (keys.WindowOfSize(screen.width(), screen.height())) return false;
        // The menu has the focus, or is given it as a user's click gives it.
        return keys.FocusedWindowName() == kPlayerTitle || keys.FocusWindowNamed(kPlayerTitle);
      },
      60000);
}

bool NothingToOpen(XDisplay&) { return true; }

void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

class KeysBehindAClosingWindow : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeysBehindAClosingWindow, ReachTheWindowTheyWereMeantFor) {
  const Sequence& s = GetParam();
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home, {{"changMode", s.changMode}}), QString());
  const QString db = home + "/karaoke.mdb";

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  const QSize screen = keys.ScreenSize();
  ASSERT_TRUE(WaitFor(
      [&] { return keys.WindowOfSize(screen.width(), screen.height()) && keys.FocusWindowNamed(kPlayerTitle); },
      60000))
      << "the player window did not come up";
  ASSERT_TRUE(s.open(keys)) << "the window to close did not come up";

  keys.SetKeyPause(0);
  for (const unsigned long key : s.atOnce) keys.TapReal(key);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10002") == 1; }, 60000)) << "10002 was not played";
  for (const char* other : {"10001", "10003", "10004"}) EXPECT_EQ(PlayCount(db, other), 0) << other;

  keys.SetKeyPause(40);
  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

// Each case is a fresh start of the program.
INSTANTIATE_TEST_SUITE_P(
    Windows, KeysBehindAClosingWindow,
    ::testing::Values(
        Sequence{"ListSearchEsc", "1", ListSearchUp,
                 {XK_Escape, XK_1, XK_0, XK_0, XK_0, XK_2, XK_Return, XK_space}},
        Sequence{"ExitMenuOne", "0", ExitMenuUp, {XK_1, XK_1, XK_0, XK_0, XK_0, XK_2, XK_Return}},
        Sequence{"QueuePanelEsc", "0", NothingToOpen, {XK_F9, XK_Escape, XK_1, XK_0, XK_0, XK_0, XK_2, XK_Return}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
