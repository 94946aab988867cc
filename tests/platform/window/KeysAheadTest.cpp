// Keys held while windows open and close reach them in the order typed, also
// when a key one hold gives opens a window with a hold of its own.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "platform/window/KeysAhead.h"

namespace {

using platform::window::KeysAhead;

QKeyEvent Press(int key, const QString& text) { return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text); }

// A window that notes what it is typed (Esc as "<Esc>") and hands F9 on.
class Typed : public QWidget {
 public:
  QString typed;
  std::function<void()> onF9;
  bool closeOnEscape = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F9 && onF9) return onF9();
    typed += e->key() == Qt::Key_Escape ? QStringLiteral("<Esc>") : e->text();
    if (closeOnEscape && e->key() == Qt::Key_Escape) hide();
  }
};

// The exit menu gives the keys typed behind "1" to the player window; F9
// among them opens the queue panel, whose hold begins while the menu still
// has Esc and a code to give, and takes a key the X server hands in then.
TEST(KeysAhead, KeysLeftByAHoldWhoseKeyOpenedAWindowComeFirstInThatWindowsHold) {
  Typed player;
  Typed panel;
  panel.closeOnEscape = true;
  KeysAhead menuKeys;
  KeysAhead playerKeys;
  player.onF9 = [&] {
    playerKeys.Begin();
    playerKeys.Hold(Press(Qt::Key_2, QStringLiteral("2")));  // typed after all the menu holds
    panel.show();
    playerKeys.GiveTo(&panel, [&](const QKeyEvent& key) { player.typed += key.text(); });
  };
  player.show();

  menuKeys.Begin();
  for (const QKeyEvent& key : {Press(Qt::Key_F9, QString()), Press(Qt::Key_Escape, QStringLiteral("\x1b")),
                               Press(Qt::Key_1, QStringLiteral("1")), Press(Qt::Key_0, QStringLiteral("0"))})
    ASSERT_TRUE(menuKeys.Hold(key));
  menuKeys.GiveTo(&player, {});

  EXPECT_EQ(panel.typed.toStdString(), "<Esc>");
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(player.typed.toStdString(), "102");
}

}  // namespace
