#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QLineEdit>
#include <utility>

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
  void Type(const QString& text, int key, int position = 0, int shift = 0) {
    combo.setEditText(text);
    combo.lineEdit()->setModified(true);  // as a typed key leaves it
    combo.lineEdit()->setCursorPosition(text.size());
    core::ScrollCombo(&combo, position, key, shift);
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

  Type(QStringLiteral("Ap"), 'P', 0, 1);  // a capital typed with Shift completes as well
  EXPECT_EQ(combo.currentText(), QStringLiteral("Apple"));
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("ple"));
}

TEST_F(ScrollComboTest, UnknownTextKeepsTheHeadAndSelectsNothing) {
  combo.setEditText(QStringLiteral("xyz123"));
  combo.lineEdit()->setModified(true);
  combo.lineEdit()->setCursorPosition(3);
  int position = 0;
  core::ScrollCombo(&combo, position, 'Z', 0);
  EXPECT_EQ(combo.currentText(), QStringLiteral("xyz"));  // text after the caret dropped
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(combo.lineEdit()->selectedText(), QString());
}

// Typed text changed since it was set, yet a key released over a selection
// (Ctrl+A whose Ctrl was let go first after a Backspace, the mouse) or in a
// box left empty leaves text, caret and selection as they are.
TEST_F(ScrollComboTest, AKeyOverASelectionOrAnEmptyBoxCompletesNothing) {
  const struct {
    const char* name;
    const char* text;
    int selectFrom, selectLength, caret;  // selectLength 0: no selection
  } cases[] = {
      {"all selected", "Ban", 0, 3, -1},
      {"part selected by the mouse", "Bananas", 0, 2, -1},
      {"selected backwards", "Ban", 3, -3, -1},
      {"empty", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromUtf8(c.text);
    combo.setCurrentIndex(-1);
    combo.setEditText(text);
    QLineEdit* edit = combo.lineEdit();
    edit->setModified(true);  // a Backspace or Delete came before
    if (c.selectLength != 0)
      edit->setSelection(c.selectFrom, c.selectLength);
    else
      edit->setCursorPosition(c.caret);
    const QString selected = edit->selectedText();
    const int caret = edit->cursorPosition();
    int position = 0;
    core::ScrollCombo(&combo, position, 'A', 0);
    EXPECT_EQ(combo.currentText(), text);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(edit->selectedText(), selected);
    EXPECT_EQ(edit->cursorPosition(), caret);
  }
  EXPECT_EQ(LogEntries(), 0);
}

TEST_F(ScrollComboTest, GivenPositionReplacesTheCaret) {
  Type(QStringLiteral("Bxxx"), 'B', 1);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Banana"));
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("anana"));
}

TEST_F(ScrollComboTest, NavigationEditingTheCKeyAndCtrlCommandsChangeNothing) {
  // Key code and shift mask of the release (2 Ctrl): Ctrl+A, Ctrl+Shift+Z,
  // Ctrl+V leave the box as their command left it, selection included.
  const std::pair<int, int> keys[] = {{1, 0},  {8, 0},  {9, 0},   {16, 0},  {17, 0},  {18, 0},  {20, 0},
                                      {27, 0}, {33, 0}, {36, 0},  {37, 0},  {40, 0},  {46, 0},  {67, 0},
                                      {112, 0}, {123, 0}, {'A', 2}, {'Z', 3}, {'V', 2}, {'P', 6}};
  for (const auto& [key, shift] : keys) {
    combo.setEditText(QStringLiteral("ap"));
    combo.lineEdit()->setModified(true);
    combo.lineEdit()->selectAll();
    int position = 5;
    core::ScrollCombo(&combo, position, key, shift);
    EXPECT_EQ(combo.currentText(), QStringLiteral("ap")) << key << "/" << shift;
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("ap")) << key << "/" << shift;
    EXPECT_EQ(position, 5) << key << "/" << shift;  // nothing at all happens
  }
  // A key released when nothing was typed since the text was set (the A of
  // Ctrl+A let go after Ctrl, or of a completion) keeps the selection too.
  Type(QStringLiteral("ap"), 'A');
  EXPECT_EQ(combo.currentText(), QStringLiteral("Apple"));
  combo.lineEdit()->selectAll();
  int position = 0;
  core::ScrollCombo(&combo, position, 'A', 0);
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("Apple"));
  combo.setEditText(QStringLiteral("Ban"));
  combo.lineEdit()->selectAll();
  core::ScrollCombo(&combo, position, 'A', 0);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Ban"));
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("Ban"));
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
  core::ScrollCombo(nullptr, position, 'A', 0);
  EXPECT_EQ(position, 3);
  core::MoveForm(nullptr);
  EXPECT_EQ(LogEntries(), 2);
  EXPECT_TRUE(Log().contains(QStringLiteral("modMain.ScrollCombo=91")));
  EXPECT_TRUE(Log().contains(QStringLiteral("modMain.MoveForm=91")));
}

}  // namespace
