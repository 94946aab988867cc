// Window placement and pointer parking.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "player/window/modDeclare.h"
#include "player/window/modMouse_Control.h"

namespace {

// Checks that the screen size matches the primary screen's geometry, and that pixel edges map to
// mickeys 0 and 65535.
TEST(modMouse_Control, MickeysScaleToTheScreenWithHalvesToEven) {
  long width = 0, height = 0;
  modMouse_Control::GetScreenRes(width, height);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(width, screen.width());
  ASSERT_EQ(height, screen.height());
  EXPECT_EQ(modMouse_Control::PixelXToMickey(0), 0);
  EXPECT_EQ(modMouse_Control::PixelXToMickey(width), 65535);
  EXPECT_EQ(modMouse_Control::PixelYToMickey(height), 65535);
  // Single-precision 65535 / size * x, rounded half to even.
  const float ratio = 65535.0f / static_cast<float>(width);
  // Example: with a width of 1920 the ratio is exactly 34.1328125, so pixel 960 gives 32767.5,
  // which rounds half to even to 32768.
  EXPECT_EQ(modMouse_Control::PixelXToMickey(width / 2),
            static_cast<long>(std::nearbyint(static_cast<double>(ratio * static_cast<float>(width / 2)))));
  long twW = 0, twH = 0;
  // A third argument of 1 asks for twips, 15 per pixel.
  modMouse_Control::GetScreenRes(twW, twH, 1);
  EXPECT_EQ(twW, width * 15);
  long inW = 0, inH = 0;
  // A third argument of 2 asks for inches, using integer division: a width of 1920 gives 28800 /
  // 1440 = 20.
  modMouse_Control::GetScreenRes(inW, inH, 2);
  EXPECT_EQ(inW, width * 15 / 1440);
}

TEST(modMouse_Control, CenterMouseOnParksOnlyWhenTheCentreIsWithinTheScreenHeight) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setGeometry(100, 100, 200, 100);
  window.show();
  // The centre of the 200x100 window at (100,100) is (200,150). A return of -1 means the pointer
  // was moved.
  EXPECT_EQ(modMouse_Control::M__CenterMouseOn(&window), -1);
  EXPECT_EQ(QCursor::pos(), QPoint(200, 150));

  // Puts the pointer at a known spot, so a centre that is skipped shows up as a pointer that did
  // not move.
  QCursor::setPos(10, 10);
  window.move(100, -400);  // centre above the screen
  EXPECT_EQ(modMouse_Control::M__CenterMouseOn(&window), 0);
  EXPECT_EQ(QCursor::pos(), QPoint(10, 10));
  window.move(100, screen.height() + 50);  // below
  EXPECT_EQ(modMouse_Control::M__CenterMouseOn(&window), 0);
  EXPECT_EQ(QCursor::pos(), QPoint(10, 10));

  // Right of the screen: moved all the same, the pointer stops at the edge.
  window.move(screen.width() + 20, 20);
  // The window's top at 20 plus half its height of 50 gives y = 70.
  EXPECT_EQ(modMouse_Control::M__CenterMouseOn(&window), -1);
  EXPECT_EQ(QCursor::pos().x(), screen.width() - 1);
  EXPECT_EQ(QCursor::pos().y(), 70);

  // A null window returns 0.
  EXPECT_EQ(modMouse_Control::M__CenterMouseOn(nullptr), 0);
}

TEST(modDeclare, FormOnTopSetsTheLayerWithoutShowingAHiddenWindow) {
  QWidget window;
  modDeclare::FormOnTop(&window, -1);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window.isVisible());
  window.show();
  modDeclare::FormOnTop(&window, 1);  // raise within its layer, keeps topmost
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  modDeclare::FormOnTop(&window, 0);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
