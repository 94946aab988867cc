/*
 * Exercises the window helpers: colour and twips conversion, colour-key masking, keep-on-top and
 * transient owners, dragging, pointer hiding and Thai layout lookup. The colour-key tests paint
 * known regions and then read back the widget mask, waiting so that painting can update it. On
 * this platform there is no window-manager move and no X, so the drag test relies on the window
 * following the mouse events sent to it, and Thai activation is expected to fail.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/window/ThaiKeyboard.h"
#include "platform/window/Window.h"

using namespace platform::window;

namespace {

// Colour numbers are 0xBBGGRR, so 0x0080FF has red FF, green 80 and blue 00, giving (255,128,0).
// With the top bit set the number selects a palette role instead, as 0x80000012 maps to
// ButtonText.
TEST(WindowGeometry, ColourNumbersAreBgrAndTwipsScaleByDpi) {
  EXPECT_EQ(FromVbColor(0xFF0000), QColor(0, 0, 255));  // the key colour: blue
  EXPECT_EQ(FromVbColor(0x0080FF), QColor(255, 128, 0));
  EXPECT_EQ(FromVbColor(0x00C00000), QColor(0, 0, 0xC0));
  EXPECT_EQ(ToVbColor(QColor(255, 128, 0)), 0x0080FF);
  EXPECT_EQ(kColorKeyBlue, FromVbColor(0xFF0000));
  EXPECT_EQ(FromVbColor(0x80000012), QApplication::palette().color(QPalette::ButtonText));
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
  // 1440 twips make one logical inch. At 96 DPI, 7200 twips are 480 pixels and convert back to
  // 7200, and negative values scale and round the same way.
  EXPECT_EQ(TwipsToPixels(1440), qRound(dpi));
  EXPECT_EQ(TwipsToPixels(-5000), qRound(-5000 * dpi / 1440));
  EXPECT_EQ(PixelsToTwips(TwipsToPixels(7200)), 7200);
  // Width and height convert on their own: 15 twips is 1 pixel at 96 DPI.
  EXPECT_EQ(TwipsRect(150, 300, 1500, 15).size(), QSize(TwipsToPixels(1500), TwipsToPixels(15)));
}

// A blue window (the key colour) with a red square and a green bar.
class KeyedPanel : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 255));
    p.fillRect(QRect(10, 10, 30, 30), Qt::red);
    if (bar) p.fillRect(QRect(0, 80, width(), 10), Qt::green);
  }

 public:
  bool bar = false;
};

// Every pixel of the key colour leaves the mask, so the red square at 10..40 stays in it and the
// blue areas fall out.
TEST(WindowColorKey, KeyPixelsLeaveTheMaskAndFollowRepaints) {
  KeyedPanel panel;
  panel.setWindowFlag(Qt::FramelessWindowHint);
  panel.resize(120, 100);
  SetColorKey(&panel, kColorKeyBlue);
  panel.show();
  QTest::qWait(50);
  QRegion mask = panel.mask();
  EXPECT_TRUE(mask.contains(QPoint(20, 20)));    // red: shown, clickable
  EXPECT_FALSE(mask.contains(QPoint(80, 50)));   // blue: invisible, click-through
  EXPECT_FALSE(mask.contains(QPoint(5, 85)));

  // Showing the bar and repainting must grow the mask, so the mask is rebuilt after paints rather
  // than computed once.
  panel.bar = true;
  panel.update();
  QTest::qWait(50);
  EXPECT_TRUE(panel.mask().contains(QPoint(5, 85)));  // new content joins the mask

  // An invalid QColor turns keying off.
  SetColorKey(&panel, QColor());
  EXPECT_TRUE(panel.mask().isEmpty());  // no key: the whole window again
}

// A window painted wholly in the key colour gets a non-empty mask lying entirely outside its area,
// because an empty mask would mean no mask and show the whole window. RefreshColorKey rebuilds the
// mask without waiting for a paint.
TEST(WindowColorKey, WindowAllOfKeyColourShowsNothing) {
  QWidget panel;
  panel.setAutoFillBackground(true);
  QPalette p = panel.palette();
  p.setColor(QPalette::Window, kColorKeyBlue);
  panel.setPalette(p);
  panel.resize(50, 50);
  SetColorKey(&panel, kColorKeyBlue);
  panel.show();
  RefreshColorKey(&panel);
  EXPECT_FALSE(panel.mask().isEmpty());
  EXPECT_FALSE(panel.mask().intersects(QRect(0, 0, 50, 50)));
}

// Changing window flags hides a shown widget in Qt. SetKeepOnTop must leave a hidden widget hidden
// and a shown one shown at its old position.
TEST(WindowTricks, KeepOnTopAndTransientKeepVisibilityAndPlace) {
  QWidget owner;
  owner.show();
  QWidget hidden;
  SetKeepOnTop(&hidden, true);
  EXPECT_TRUE(hidden.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(hidden.isVisible());  // a hidden panel stays hidden

  QWidget shown;
  shown.setGeometry(40, 50, 100, 80);
  shown.show();
  SetKeepOnTop(&shown, true);
  EXPECT_TRUE(shown.isVisible());
  EXPECT_EQ(shown.geometry().topLeft(), QPoint(40, 50));
  SetKeepOnTop(&shown, false);
  EXPECT_FALSE(shown.windowFlags() & Qt::WindowStaysOnTopHint);

  SetTransientFor(&shown, &owner);
  EXPECT_EQ(shown.windowHandle()->transientParent(), owner.windowHandle());
  SetTransientFor(&shown, nullptr);
  EXPECT_EQ(shown.windowHandle()->transientParent(), nullptr);
}

// The pointer is at 150,120 over a window at 100,100. The move to 250,220 shifts it by 100,100 to
// 200,200, and after the release later moves are ignored.
TEST(WindowTricks, DraggedWindowFollowsPointerUntilRelease) {
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setGeometry(100, 100, 200, 150);
  window.show();
  QTest::qWait(20);
  QCursor::setPos(QPoint(150, 120));
  StartDrag(&window);  // no window-manager move on this platform: the window follows
  auto move = [&](QPoint global, QEvent::Type type) {
    QMouseEvent e(type, window.mapFromGlobal(global), global, Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &e);
  };
  move(QPoint(250, 220), QEvent::MouseMove);
  EXPECT_EQ(window.pos(), QPoint(200, 200));
  move(QPoint(250, 220), QEvent::MouseButtonRelease);
  move(QPoint(400, 400), QEvent::MouseMove);
  EXPECT_EQ(window.pos(), QPoint(200, 200));  // released: stays put

  // A release that never reached us: the first move without the button ends the drag.
  QCursor::setPos(QPoint(250, 220));
  StartDrag(&window);
  // No button is held here, so this move ends the drag and the next move leaves the window where
  // it is.
  QMouseEvent free(QEvent::MouseMove, QPointF(10, 10), QPointF(300, 300), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &free);
  move(QPoint(260, 260), QEvent::MouseMove);
  EXPECT_EQ(window.pos(), QPoint(200, 200));
}

TEST(WindowTricks, HidePointerBlanksTheCursorOverTheWindow) {
  QWidget window;
  HidePointer(&window, true);
  EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);
  HidePointer(&window, false);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

// The index is the position of the Thai layout among the given names, and -1 when there is none.
TEST(ThaiKeyboardGroups, ThaiGroupFoundByName) {
  EXPECT_EQ(ThaiGroupIndex({"English (US)", "Thai (Kedmanee)"}), 1);
  EXPECT_EQ(ThaiGroupIndex({"English (US)"}), -1);
  // Without X (this platform) nothing is locked.
  EXPECT_FALSE(ActivateThaiKeyboard());
  // RestoreKeyboard must also be callable after a failed activation.
  RestoreKeyboard();
}

}  // namespace
