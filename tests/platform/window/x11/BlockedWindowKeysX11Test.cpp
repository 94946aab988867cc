// A window shown modal blocks the windows below it, but the X server hands
// keys to the window that has the focus: until the window manager has
// handed the focus to the new window (seconds on a busy computer, never
// with a window manager that has stopped answering), the keys typed reach
// the window below. They must reach the modal window, in the order typed.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <vector>
#include <gtest/gtest.h>

#include "platform/window/BlockedWindowKeys.h"
#include "TypedWindow.h"
#include "support/XDisplay.h"

// X last: its macros clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Typed = tunora::test::TypedWindow;

// A key with the modifier keys held while it is typed.
struct Chord {
  KeySym key;
  std::vector<KeySym> held = {};
};

void Type(Display* typist, const std::vector<Chord>& chords) {
  const auto press = [&](KeySym key, bool down) {
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, key), down ? True : False, CurrentTime);
  };
  for (const Chord& chord : chords) {
    for (const KeySym held : chord.held) press(held, true);
    press(chord.key, true);
    press(chord.key, false);
    for (const KeySym held : chord.held) press(held, false);
  }
  XSync(typist, False);
}

// Notes every key press as the program's key handling reads it.
class KeyNotes : public Typed {
 public:
  QStringList notes;
  bool closeOnEscape = false;
  int repeatedPresses = 0;
  int repeatedReleases = 0;
  int releases = 0;

 protected:
  void keyReleaseEvent(QKeyEvent* e) override {
    ++releases;
    repeatedReleases += int(e->isAutoRepeat());
  }
  void keyPressEvent(QKeyEvent* e) override {
    Typed::keyPressEvent(e);
    repeatedPresses += int(e->isAutoRepeat());
    notes << QStringLiteral("%1 %2 %3 %4")
                 .arg(e->key(), 0, 16)
                 .arg(int(e->modifiers()), 0, 16)
                 .arg(QString::fromLatin1(e->text().toUtf8().toHex()))
                 .arg(e->nativeScanCode());
    if (closeOnEscape && e->key() == Qt::Key_Escape) hide();
  }
};

class BlockedWindowKeysX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
    platform::window::PassOnKeysOfBlockedOrGoneWindows();
    typist_ = XOpenDisplay(nullptr);
    ASSERT_NE(typist_, nullptr);
    ASSERT_TRUE(below_.ShowAt({100, 100, 300, 200}));
    FocusBelow();
    ASSERT_TRUE(tunora::test::WaitFor([&] { return below_.isActiveWindow(); }, 5000));
  }
  void TearDown() override {
    if (typist_) XCloseDisplay(typist_);
  }
  void FocusBelow() {
    XSetInputFocus(typist_, static_cast<Window>(below_.winId()), RevertToParent, CurrentTime);
    XSync(typist_, False);
  }
  // Shown modal, with the focus left on the window below, as a window
  // manager slow to act leaves it when the keys are typed.
  void ShowModal(KeyNotes& modal) {
    modal.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(modal.ShowAt({150, 150, 200, 100}));
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    FocusBelow();
  }

  Display* typist_ = nullptr;
  KeyNotes below_;
};

// The program reads each key as Qt gives the window with the focus its own
// keys: the same key code, modifiers, text and physical key.
TEST_F(BlockedWindowKeysX11, KeysTypedIntoABlockedWindowReachTheModalOneAsTheyWouldReachAFocusedWindow) {
  const std::vector<Chord> keys = {
      {XK_s}, {XK_e, {XK_Shift_L}}, {XK_1},      {XK_KP_Add}, {XK_KP_Subtract}, {XK_KP_1},     {XK_Return},
      {XK_KP_Enter}, {XK_F9},       {XK_q, {XK_Control_L}},  {XK_BackSpace},    {XK_Delete}, {XK_Down},
      {XK_Escape}, {XK_space},      {XK_period}, {XK_F2, {XK_Control_L}},
  };
  int presses = 0;
  for (const Chord& chord : keys) presses += 1 + int(chord.held.size());
  // What Qt itself makes of them, typed into the window with the focus.
  Type(typist_, keys);
  ASSERT_TRUE(tunora::test::WaitFor([&] { return below_.notes.size() == presses; }, 5000))
      << below_.notes.join(QLatin1Char(',')).toStdString();

  KeyNotes modal;
  ShowModal(modal);
  Type(typist_, keys);
  EXPECT_TRUE(tunora::test::WaitFor([&] { return modal.notes.size() == presses; }, 5000));
  EXPECT_EQ(modal.notes.join(QLatin1Char(',')).toStdString(), below_.notes.join(QLatin1Char(',')).toStdString());
  EXPECT_EQ(below_.notes.size(), presses) << "the window below took keys while blocked";
}

// A key held down on the blocked window: its repeats reach the modal one
// marked as repeats, as Qt marks them (a held Enter acts once, and a list
// reads no key-up from a repeat), and only its last release is a real one.
TEST_F(BlockedWindowKeysX11, AKeyHeldOnABlockedWindowReachesTheModalOneWithItsRepeatsMarked) {
  KeyNotes modal;
  ShowModal(modal);
  // Held until the server has sent the window below a few repeats, all
  // left unread by the program meanwhile.
  const auto belowId = static_cast<Window>(below_.winId());
  XSelectInput(typist_, belowId, KeyPressMask);
  const KeyCode a = XKeysymToKeycode(typist_, XK_a);
  XTestFakeKeyEvent(typist_, a, True, CurrentTime);
  XSync(typist_, False);
  int sent = 0;
  QElapsedTimer clock;
  clock.start();
  while (sent < 4 && clock.elapsed() < 10000) {
    XEvent event;
    if (XCheckTypedWindowEvent(typist_, belowId, KeyPress, &event)) ++sent;
    else QThread::msleep(10);
  }
  XTestFakeKeyEvent(typist_, a, False, CurrentTime);
  XSelectInput(typist_, belowId, NoEventMask);
  XSync(typist_, False);
  ASSERT_EQ(sent, 4) << "the server sent no repeats";
  ASSERT_TRUE(tunora::test::WaitFor([&] { return modal.releases > 0 && modal.releases == modal.notes.size(); }, 5000))
      << modal.notes.size() << " presses, " << modal.releases << " releases";

  EXPECT_EQ(modal.repeatedPresses, modal.notes.size() - 1);
  EXPECT_EQ(modal.repeatedReleases, modal.releases - 1);
  EXPECT_TRUE(below_.text.isEmpty());
}

// Esc typed among them closes the modal window: the keys behind it are the
// window below's again, each where it would have gone typed one by one.
TEST_F(BlockedWindowKeysX11, KeysBehindTheKeyThatClosesTheModalWindowReachTheWindowBelowInOrder) {
  KeyNotes modal;
  modal.closeOnEscape = true;
  ShowModal(modal);
  Type(typist_, {{XK_s}, {XK_e}, {XK_Escape}, {XK_m}, {XK_i}});

  EXPECT_TRUE(tunora::test::WaitFor([&] { return below_.text == QStringLiteral("mi"); }, 5000))
      << "the window below got \"" << below_.text.toStdString() << "\"";
  EXPECT_EQ(modal.text.left(2).toStdString(), "se");
  EXPECT_FALSE(modal.isVisible());
}

// Keys typed into a window that goes before the program has read them (the
// player window unloaded by Ctrl+Q, the keys behind it typed for the exit
// menu): Qt knows their window no more. They reach the next window to get
// the focus.
TEST_F(BlockedWindowKeysX11, KeysTypedIntoAWindowThatWentReachTheNextWindowToGetTheFocus) {
  auto* gone = new Typed;
  ASSERT_TRUE(gone->ShowAt({150, 150, 200, 100}));
  XSetInputFocus(typist_, static_cast<Window>(gone->winId()), RevertToParent, CurrentTime);
  XSync(typist_, False);
  ASSERT_TRUE(tunora::test::WaitFor([&] { return gone->isActiveWindow(); }, 5000));
  Type(typist_, {{XK_s}, {XK_e}, {XK_m}, {XK_i}});
  delete gone;
  FocusBelow();

  EXPECT_TRUE(tunora::test::WaitFor([&] { return below_.text == QStringLiteral("semi"); }, 5000))
      << "the window below got \"" << below_.text.toStdString() << "\"";
}

}  // namespace
