/*
 * Checks that ToKeyCode takes its key code and modifier mask from the physical key and the
 * modifiers rather than from the character the layout types, and that KeyAscii passes on only
 * printable text and Enter. Each test walks a table of presses built by Press and compares the
 * helper's output for every row, naming the row on failure.
 */
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "platform/window/Keys.h"

using namespace platform::window;

namespace {

// The native virtual key and native modifiers are left 0, so only the Qt key, the modifiers, the
// text and the scan code can inform the conversion.
QKeyEvent Press(int key, Qt::KeyboardModifiers mods, const QString& text, quint32 scanCode = 0) {
  return QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0, text);
}

TEST(Keys, VirtualKeyCodesComeFromThePhysicalKey) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    quint32 scan;
    int code;
    // Expected modifier mask: the rows show Ctrl as 2, Ctrl+Shift as 3 and Alt as 4.
    int shift;
  } cases[] = {
      // Thai Kedmanee: the C key types "แ", the Q key "ๆ"; with Ctrl they are still C and Q.
      {0x0E41, Qt::ControlModifier, "", 54, 67, 2},
      {0x0E46, Qt::ControlModifier, "", 24, 81, 2},
      {0x0E45, Qt::NoModifier, "ๅ", 10, '1', 0},  // the 1 key
      {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "", 0, 81, 3},
      {Qt::Key_F5, Qt::NoModifier, "", 0, 116, 0},
      {Qt::Key_F12, Qt::AltModifier, "", 0, 123, 4},
      {Qt::Key_Minus, Qt::KeypadModifier, "-", 82, 109, 0},
      {Qt::Key_Minus, Qt::NoModifier, "-", 20, 189, 0},
      {Qt::Key_5, Qt::KeypadModifier, "5", 84, 101, 0},  // keypad 5 with Num Lock
      {Qt::Key_Down, Qt::KeypadModifier, "", 88, 40, 0},  // keypad 2 without Num Lock
      {Qt::Key_Return, Qt::NoModifier, "\r", 36, 13, 0},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 9, 27, 0},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", 119, 46, 0},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 22, 8, 0},
      {Qt::Key_PageDown, Qt::NoModifier, "", 117, 34, 0},
  };
  // The Thai rows carry keys from the Thai range that name no Latin key, so only scan codes 54 and
  // 24 can yield 67 and 81. Rows with scan 0 must get their code from the Qt key alone.
  for (const Case& c : cases) {
    const QKeyEvent e = Press(c.key, c.mods, QString::fromUtf8(c.text), c.scan);
    const KeyCode k = ToKeyCode(&e);
    EXPECT_EQ(k.code, c.code) << "key " << c.key << " scan " << c.scan;
    EXPECT_EQ(k.shift, c.shift) << "key " << c.key;
  }
}

// Enter gives 13 from both the main key and the keypad key. Text that is a control character
// (Delete, Ctrl+O, Esc, Backspace) or empty gives 0. A Thai character passes through as its own
// code, 0x0E01.
TEST(Keys, OnlyPrintableTextAndEnterReachCharacterHandlers) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int ascii;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'a'},
      {Qt::Key_1, Qt::NoModifier, "1", '1'},
      {0x0E01, Qt::NoModifier, "ก", 0x0E01},
      {Qt::Key_Return, Qt::NoModifier, "\r", 13},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0},
      {Qt::Key_O, Qt::ControlModifier, "\x0f", 0},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 0},
      {Qt::Key_Left, Qt::NoModifier, "", 0},
  };
  for (const Case& c : cases) {
    const QKeyEvent e = Press(c.key, c.mods, QString::fromUtf8(c.text));
    EXPECT_EQ(KeyAscii(&e), c.ascii) << c.text;
  }
}

}  // namespace
