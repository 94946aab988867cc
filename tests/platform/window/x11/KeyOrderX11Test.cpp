// Keys typed while windows open and go act in the order typed, each on the
// window that takes keys when its turn comes, none lost: keys of a window
// that went wait for the next window to take them, keys typed after them
// wait behind them, and keys a window change holds come before those read
// while the program waited for the window manager's focus.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <ostream>
#include <gtest/gtest.h>

#include "platform/window/BlockedWindowKeys.h"
#include "platform/window/KeysAhead.h"
#include "platform/window/Window.h"
#include "TypedWindow.h"
#include "support/XDisplay.h"

// X last: its macros clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using tunora::test::WaitFor;

// Counts the key events the program has read from the X server, whatever
// becomes of them then: made after the program's own filters, it sees each
// key before they do.
class KeysRead : public QAbstractNativeEventFilter {
 public:
  KeysRead() { qApp->installNativeEventFilter(this); }
  ~KeysRead() override { qApp->removeNativeEventFilter(this); }
  int count = 0;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != QByteArrayLiteral("xcb_generic_event_t")) return false;
    const int kind = static_cast<const unsigned char*>(message)[0] & ~0x80;
    if (kind == KeyPress || kind == KeyRelease) ++count;
    return false;
  }
};

// A window that keeps what it is typed, or hands it to a hold while one
// holds (as the player window does while a window of its own comes up).
class HoldingWindow : public tunora::test::TypedWindow {
 public:
  platform::window::KeysAhead hold;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!hold.Hold(*e)) TypedWindow::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (!hold.Hold(*e)) TypedWindow::keyReleaseEvent(e);
  }
};

class KeyOrderX11;

struct Row {
  const char* name;
  std::function<void(KeyOrderX11&)> typeAndChange;
  const char* below;  // what the window below ends with
  const char* shown;  // what the modal window ends with ("" for none shown)
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class KeyOrderX11 : public ::testing::TestWithParam<Row> {
 public:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
    platform::window::PassOnKeysOfBlockedOrGoneWindows();
    read.emplace();
    typist = XOpenDisplay(nullptr);
    ASSERT_NE(typist, nullptr);
    ASSERT_TRUE(below.ShowAt({100, 100, 300, 200}));
    Focus(&below);
  }
  void TearDown() override {
    if (typist) XCloseDisplay(typist);
  }

  // Gives the X focus to a window and waits until the program knows.
  void Focus(QWidget* window) {
    XSetInputFocus(typist, static_cast<Window>(window->winId()), RevertToParent, CurrentTime);
    XSync(typist, False);
    ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }, 5000));
  }
  // Leaves the X focus to the root window: keys go to the window under the
  // pointer, as no window of the program has the focus.
  void FocusNoWindowPointerAt(int x, int y) {
    const Window root = DefaultRootWindow(typist);
    XWarpPointer(typist, None, root, 0, 0, 0, 0, x, y);
    XSetInputFocus(typist, root, RevertToParent, CurrentTime);
    XSync(typist, False);
  }
  // Types through the keyboard, each key pressed and released.
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      const KeySym key = *c == '\x1b' ? XK_Escape : KeySym(*c);
      for (const bool down : {true, false})
        XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, key), down ? True : False, CurrentTime);
      typed += 2;
    }
    XSync(typist, False);
  }
  // Returns once the program has read every key typed so far and done
  // what reading them set going.
  void ReadTyped() {
    ASSERT_TRUE(WaitFor([&] { return read->count >= typed; }, 5000)) << read->count << " of " << typed;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  // Keys typed into a window that goes before the program has read them.
  void TypeIntoAWindowThatGoes(const char* text) {
    auto* gone = new tunora::test::TypedWindow;
    ASSERT_TRUE(gone->ShowAt({150, 150, 200, 100}));
    Focus(gone);
    Type(text);
    delete gone;
  }
  // Shown modal over the window below, which keeps the X focus.
  void ShowModal() {
    shown.setWindowModality(Qt::ApplicationModal);
    shown.setGeometry(150, 150, 200, 100);
    shown.show();
  }

  Display* typist = nullptr;
  std::optional<KeysRead> read;
  int typed = 0;
  HoldingWindow below;
  tunora::test::TypedWindow shown;
};

TEST_P(KeyOrderX11, KeysActInTheOrderTypedOnTheWindowThatTakesThemThen) {
  const Row& row = GetParam();
  row.typeAndChange(*this);
  if (HasFatalFailure()) return;
  const QString below = QString::fromLatin1(row.below);
  const QString shown = QString::fromLatin1(row.shown);
  EXPECT_TRUE(WaitFor([&] { return this->below.text == below && this->shown.text == shown; }, 5000))
      << "below \"" << this->below.text.toStdString() << "\", shown \"" << this->shown.text.toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    WindowChanges, KeyOrderX11,
    ::testing::Values(
        // Read while no window of the program has the focus: they wait for
        // the next window to get it.
        Row{"KeysOfAGoneWindowWaitForAWindowToTakeThem",
            [](KeyOrderX11& t) {
              t.TypeIntoAWindowThatGoes("se");
              t.FocusNoWindowPointerAt(5, 5);
              t.ReadTyped();
              t.Focus(&t.below);
            },
            "se", ""},
        // Keys the X server gives the window below (under the pointer)
        // while those of the gone window still wait come after them.
        Row{"KeysForAWindowThatTakesThemWaitBehindKeysStillWaiting",
            [](KeyOrderX11& t) {
              t.TypeIntoAWindowThatGoes("se");
              t.FocusNoWindowPointerAt(200, 120);
              t.Type("mi");
              t.ReadTyped();
              t.Focus(&t.below);
            },
            "semi", ""},
        // The window below holds "se" while a modal window comes up; "mi",
        // typed later into a window that went, are read before the wait for
        // the modal window's focus. The held keys come first.
        Row{"KeysHeldForAModalWindowComeBeforeKeysReadBeforeItsFocusWait",
            [](KeyOrderX11& t) {
              t.below.hold.Begin();
              t.Type("se");
              t.ReadTyped();
              t.TypeIntoAWindowThatGoes("mi");
              t.FocusNoWindowPointerAt(5, 5);
              t.ReadTyped();
              t.ShowModal();
              XSetInputFocus(t.typist, static_cast<Window>(t.shown.winId()), RevertToParent, CurrentTime);
              XSync(t.typist, False);
              platform::window::WaitForFocus(&t.shown, 5000);
              t.below.hold.GiveTo(&t.shown, {});
            },
            "", "semi"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
