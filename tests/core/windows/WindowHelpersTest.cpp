#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QLineEdit>

#include "WindowsFixture.h"
#include "core/WindowHelpers.h"

namespace {

class ScrollComboTest : public CoreWindowsTest {
 protected:
  void SetUp() override {
    CoreWindowsTest::SetUp();
    combo.setEditable(true);
    combo.addItems({QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("บ้านไร่")});
    combo.setCurrentIndex(-1);
  }
  // The user has typed text with the caret at its end, then releases key.
  void Type(const QString& text, int key, int position = 0) {
    combo.setEditText(text);
    combo.lineEdit()->setCursorPosition(text.size());
    core::ScrollCombo(&combo, position, key);
    EXPECT_EQ(position, 0);
  }
  QComboBox combo;
};

TEST_F(ScrollComboTest, CompletesFromTheListAndSelectsTheTail) {
  Type(QStringLiteral("ba"), 'A');
  EXPECT_EQ(combo.currentText(), QStringLiteral("Banana"));
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("nana"));

  Type(QStringLiteral("บ้"), 0);  // Thai text completes too
  EXPECT_EQ(combo.currentText(), QStringLiteral("บ้านไร่"));
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("านไร่"));
}

TEST_F(ScrollComboTest, UnknownTextKeepsTheHeadAndSelectsNothing) {
  combo.setEditText(QStringLiteral("xyz123"));
  combo.lineEdit()->setCursorPosition(3);
  int position = 0;
  core::ScrollCombo(&combo, position, 'Z');
  EXPECT_EQ(combo.currentText(), QStringLiteral("xyz"));  // text after the caret dropped
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(combo.lineEdit()->selectedText(), QString());
}

TEST_F(ScrollComboTest, GivenPositionReplacesTheCaret) {
  Type(QStringLiteral("Bxxx"), 'B', 1);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Banana"));
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("anana"));
}

TEST_F(ScrollComboTest, NavigationEditingAndTheCKeyChangeNothing) {
  for (int key : {1, 8, 9, 16, 17, 18, 20, 27, 33, 36, 37, 40, 46, 67, 112, 123}) {
    combo.setEditText(QStringLiteral("ap"));
    combo.lineEdit()->setCursorPosition(2);
    int position = 5;
    core::ScrollCombo(&combo, position, key);
    EXPECT_EQ(combo.currentText(), QStringLiteral("ap")) << key;
    EXPECT_EQ(position, 5) << key;  // nothing at all happens
  }
  EXPECT_EQ(LogEntries(), 0);
}

// A borderless window dragged by any part of it: it follows the pointer
// until the button is released.
TEST_F(CoreWindowsTest, MoveFormDragsTheWindowWithThePointer) {
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setGeometry(100, 100, 200, 150);
  window.show();
  QTest::qWait(20);
  QCursor::setPos(QPoint(150, 120));
  core::MoveForm(&window);
  auto send = [&](QPoint global, QEvent::Type type) {
    QMouseEvent e(type, window.mapFromGlobal(global), global, Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &e);
  };
  send(QPoint(190, 160), QEvent::MouseMove);
  EXPECT_EQ(window.pos(), QPoint(140, 140));
  send(QPoint(190, 160), QEvent::MouseButtonRelease);
  send(QPoint(300, 300), QEvent::MouseMove);
  EXPECT_EQ(window.pos(), QPoint(140, 140));
  EXPECT_EQ(LogEntries(), 0);
}

TEST_F(CoreWindowsTest, HelpersLogTheirFailures) {
  int position = 3;
  core::ScrollCombo(nullptr, position, 'A');
  EXPECT_EQ(position, 3);
  core::MoveForm(nullptr);
  EXPECT_EQ(LogEntries(), 2);
  EXPECT_TRUE(Log().contains(QStringLiteral("modMain.ScrollCombo=91")));
  EXPECT_TRUE(Log().contains(QStringLiteral("modMain.MoveForm=91")));
}

}  // namespace
