#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/window/ThaiKeyboard.h"
#include "platform/window/Window.h"

namespace {

TEST(WindowPointerX11, PointerMovesToTheGivenPoint) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  platform::window::MovePointer(QPoint(33, 44));
  QTest::qWait(20);
  EXPECT_EQ(QCursor::pos(), QPoint(33, 44));
  platform::window::MovePointer(QPoint(300, 200));
  QTest::qWait(20);
  EXPECT_EQ(QCursor::pos(), QPoint(300, 200));
}

TEST(WindowPointerX11, ThaiGroupLockedOnlyWhenTheKeymapHasOne) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  const QStringList groups = platform::window::KeyboardGroups();
  EXPECT_FALSE(groups.isEmpty());
  EXPECT_EQ(platform::window::ActivateThaiKeyboard(), platform::window::ThaiGroupIndex(groups) >= 0);
  platform::window::RestoreKeyboard();
}

}  // namespace
