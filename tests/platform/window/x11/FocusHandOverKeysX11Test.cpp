// Keys typed while the program waits for a window just shown to get the
// focus (a window manager handing it over) are left unread during the wait
// and must reach that window right after it, in order: F9 then Enter typed
// at once on the player open the queue panel and play its first row.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/window/Window.h"
#include "TypedWindow.h"
#include "support/XDisplay.h"

// X last: its macros clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Typed = tunora::test::TypedWindow;

TEST(FocusHandOverKeysX11, KeysTypedWhileTheFocusIsHandedOverReachTheNewWindowOnceItHasIt) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  Display* typist = XOpenDisplay(nullptr);
  ASSERT_NE(typist, nullptr);
  Typed below;
  ASSERT_TRUE(below.ShowAt({100, 100, 300, 200}));
  const auto belowId = static_cast<Window>(below.winId());
  XSetInputFocus(typist, belowId, RevertToParent, CurrentTime);
  XSync(typist, False);
  ASSERT_TRUE(tunora::test::WaitFor([&] { return below.isActiveWindow(); }, 5000));

  Typed shown;
  ASSERT_TRUE(shown.ShowAt({150, 150, 200, 100}));
  // Typed while the focus is still on the window below, then the focus
  // handed over, before the program has read any of it: the program learns
  // of the hand-over during the wait, the keys wait behind it.
  for (const KeySym key : {XK_s, XK_e, XK_m, XK_i}) {
    for (const bool down : {true, false})
      XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, key), down ? True : False, CurrentTime);
  }
  XSetInputFocus(typist, static_cast<Window>(shown.winId()), RevertToParent, CurrentTime);
  XSync(typist, False);
  ASSERT_TRUE(platform::window::WaitForFocus(&shown, 5000));
  EXPECT_TRUE(shown.text.isEmpty()) << "keys were read during the wait";

  // Nothing else happens on the screen: the keys are read all the same.
  EXPECT_TRUE(tunora::test::WaitFor([&] { return shown.text == QStringLiteral("semi"); }, 5000))
      << "the window got \"" << shown.text.toStdString() << "\", the one below \"" << below.text.toStdString()
      << "\"";
  EXPECT_TRUE(below.text.isEmpty());
  XCloseDisplay(typist);
}

}  // namespace
