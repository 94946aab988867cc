// Keys a host types right behind the key that closes one of the player's
// windows, all sent at once through the keyboard (XTest) to the real
// TunoraPlayer under a window manager: the X server hands them to the closing
// window until the window manager has moved the focus on. Each goes where the
// host meant it once that window is gone, in the order typed, so that a code
// typed with Enter plays exactly that song: after Esc on the list search,
// after "1" in the exit menu, after Esc on the queue panel. Ctrl+Q closes the
// player window itself: the keys behind it reach the exit menu ("2" ends the
// program), or the player once "1" has brought it back, also through a
// window those keys open and close.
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

// A key as typed, Ctrl held down around it or not.
struct Key {
  Key(unsigned long keysym, bool withCtrl = false) : keysym(keysym), withCtrl(withCtrl) {}
  unsigned long keysym;
  bool withCtrl;
};
const Key kCtrlQ(XK_q, true);

// What the keys come to: 10002 played in the player window, or the program ended.
enum class Outcome { Plays10002, Ends };

struct Sequence {
  const char* name;
  const char* changMode;  // "1": letters and codes open the list search
  // Brings up the window the keys close; true once it holds the focus.
  std::function<bool(XDisplay&)> open;
  std::vector<Key> atOnce;  // the closing key, then the keys behind it
  Outcome outcome = Outcome::Plays10002;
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
  for (const Key& key : s.atOnce) {
    if (key.withCtrl) keys.PressReal(XK_Control_L, true);
    keys.TapReal(key.keysym);
    if (key.withCtrl) keys.PressReal(XK_Control_L, false);
  }
  if (s.outcome == Outcome::Ends) {
    // The exit menu's own countdown would bring the player back after 15 s.
    EXPECT_TRUE(player.waitForFinished(60000)) << "the program did not end";
    if (player.state() != QProcess::NotRunning) Screenshot(keys, QStringLiteral("keys-behind-%1.png").arg(s.name));
    for (const char* song : {"10001", "10002", "10003", "10004"}) EXPECT_EQ(PlayCount(db, song), 0) << song;
  } else {
    EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10002") == 1; }, 60000)) << "10002 was not played";
    for (const char* other : {"10001", "10003", "10004"}) EXPECT_EQ(PlayCount(db, other), 0) << other;
    // It plays in the player window on the screen, not behind a black one.
    EXPECT_TRUE(keys.WindowOfSize(screen.width(), screen.height())) << "the player window is not up";
    if (HasFailure()) Screenshot(keys, QStringLiteral("keys-behind-%1.png").arg(s.name));
  }

  keys.SetKeyPause(40);
  if (player.state() != QProcess::NotRunning) {
    EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  }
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
        Sequence{"QueuePanelEsc", "0", NothingToOpen, {XK_F9, XK_Escape, XK_1, XK_0, XK_0, XK_0, XK_2, XK_Return}},
        Sequence{"PlayerCtrlQTwo", "0", NothingToOpen, {kCtrlQ, XK_2}, Outcome::Ends},
        Sequence{"PlayerCtrlQOne", "0", NothingToOpen, {kCtrlQ, XK_1, XK_1, XK_0, XK_0, XK_0, XK_2, XK_Return}},
        // F9 among the keys held while the player comes back opens the
        // queue panel: the Esc behind it closes the panel.
        Sequence{"PlayerCtrlQOneQueuePanelEsc", "0", NothingToOpen,
                 {kCtrlQ, XK_1, XK_F9, XK_Escape, XK_1, XK_0, XK_0, XK_0, XK_2, XK_Return}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
