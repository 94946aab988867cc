/*
 * Checks on the X server that moving the pointer lands it on the point asked for, and that locking
 * a Thai keyboard group succeeds exactly when the keymap's groups include one, restoring the
 * keyboard afterwards.
 */
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/window/ThaiKeyboard.h"
#include "platform/window/Window.h"

namespace {

TEST(WindowPointerX11, PointerMovesToTheGivenPoint) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  // Tests running beside this one may move the shared pointer too: a few tries.
  for (const QPoint target : {QPoint(33, 44), QPoint(300, 200)}) {
    QPoint seen;
    // At most five moves 20 ms apart; the loop stops early once QCursor::pos() reports the target.
    for (int attempt = 0; attempt < 5 && seen != target; ++attempt) {
      platform::window::MovePointer(target);
      QTest::qWait(20);
      seen = QCursor::pos();
    }
    EXPECT_EQ(seen, target);
  }
}

TEST(WindowPointerX11, ThaiGroupLockedOnlyWhenTheKeymapHasOne) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  const QStringList groups = platform::window::KeyboardGroups();
  EXPECT_FALSE(groups.isEmpty());
  // Both sides are booleans: a negative ThaiGroupIndex means no Thai group, so the activation must
  // then report false.
  EXPECT_EQ(platform::window::ActivateThaiKeyboard(), platform::window::ThaiGroupIndex(groups) >= 0);
  platform::window::RestoreKeyboard();
}

}  // namespace
