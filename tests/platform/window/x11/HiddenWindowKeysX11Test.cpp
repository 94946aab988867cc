// Keys typed behind the key that closes a window reach the X server while
// that window still holds the focus: the server addresses them to it. On a
// busy computer the program reads them only after the window has gone (its
// native window destroyed); they must still reach the window that receives
// keys now, in order.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/window/HiddenWindowKeys.h"
#include "TypedWindow.h"
#include "support/XDisplay.h"

// X last: its macros clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Typed = tunora::test::TypedWindow;

TEST(HiddenWindowKeysX11, KeysOnTheirWayToAWindowThatWentReachTheWindowBelow) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  Display* typist = XOpenDisplay(nullptr);
  ASSERT_NE(typist, nullptr);
  Typed below;
  ASSERT_TRUE(below.ShowAt({100, 100, 300, 200}));
  QPointer<Typed> closing = new Typed;
  closing->setGeometry(150, 150, 200, 100);
  platform::window::PassKeysWhileHidden(closing, [&] { return &below; });
  closing->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(closing));

  // The focus on the closing window, as the window manager left it there.
  const auto closingId = static_cast<Window>(closing->winId());
  XSetInputFocus(typist, closingId, RevertToParent, CurrentTime);
  XSync(typist, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(typist, &focus, &revert);
  ASSERT_EQ(focus, closingId);
  // Typed now: the server hands them to the closing window, and the
  // program, busy, reads none of them yet.
  for (const KeySym key : {XK_s, XK_e, XK_m, XK_i}) {
    for (const bool down : {true, false})
      XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, key), down ? True : False, CurrentTime);
  }
  XSync(typist, False);
  // Meanwhile the window closes and goes, before the program gets to its keys.
  closing->hide();
  delete closing;
  tunora::test::XDisplay::SyncThisProgram();

  EXPECT_TRUE(tunora::test::WaitFor([&] { return below.text == QStringLiteral("semi"); }, 5000))
      << "the window below got \"" << below.text.toStdString() << "\"";
  XCloseDisplay(typist);
}

}  // namespace
