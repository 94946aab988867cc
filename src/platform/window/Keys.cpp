/*
 * Turns a Qt key event into the Windows virtual-key code and Shift mask the forms read, and into
 * the character it types. ToKeyCode asks FromPhysicalKey first, keyed on the X key code, so each
 * main-block character key gets its US-layout code under any layout; only when that gives 0 does
 * FromQtKey map Qt's key, using the keypad modifier to split keypad digits and operators from the
 * main ones. KeyAscii works on its own, from the event's text.
 */
#include "platform/window/Keys.h"

#include <QKeyEvent>

namespace platform::window {

namespace {

// X11 key codes (evdev + 8) of the main block's character keys and the
// virtual-key codes of their US-layout keys: the same whatever layout types.
int FromPhysicalKey(quint32 scanCode) {
  // The row strings hold ASCII digits and capitals, which equal their virtual-key codes: X key
  // code 10 gives '1' (49), 24 gives 'Q' (81).
  static const char digits[] = "1234567890";
  if (scanCode >= 10 && scanCode <= 19) return digits[scanCode - 10];
  static const char row1[] = "QWERTYUIOP";
  if (scanCode >= 24 && scanCode <= 33) return row1[scanCode - 24];
  static const char row2[] = "ASDFGHJKL";
  if (scanCode >= 38 && scanCode <= 46) return row2[scanCode - 38];
  static const char row3[] = "ZXCVBNM";
  if (scanCode >= 52 && scanCode <= 58) return row3[scanCode - 52];
  // Punctuation of the main block and four keypad operators; the keypad digits are absent, so Num
  // Lock, through Qt's key, decides them.
  switch (scanCode) {
    case 20: return 189;  // -
    case 21: return 187;  // =
    case 34: return 219;  // [
    case 35: return 221;  // ]
    case 47: return 186;  // ;
    case 48: return 222;  // '
    case 49: return 192;  // `
    case 51: return 220;  // backslash
    case 59: return 188;  // ,
    case 60: return 190;  // .
    case 61: return 191;  // /
    case 63: return 106;  // keypad *
    case 82: return 109;  // keypad -
    case 86: return 107;  // keypad +
    case 106: return 111; // keypad /
    // 0 sends ToKeyCode on to FromQtKey.
    default: return 0;
  }
}

int FromQtKey(int key, bool keypad) {
  // F1 is 112, F24 is 135.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  // Keypad digits become 96 to 105; Qt::Key_0 to Key_9 already equal '0' to '9' (48 to 57), so
  // main digits pass unchanged.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Shift+Tab reaches Qt as Backtab but is still Tab's 9; the Shift shows in the mask.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Asterisk: return 106;
    // Off the keypad, + is typed on the = key, hence 187.
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: return 0;
  }
}

}  // namespace

KeyCode ToKeyCode(const QKeyEvent* event) {
  KeyCode result;
  if (!event) return result;
  const Qt::KeyboardModifiers mods = event->modifiers();
  // The bits add up: Ctrl+Shift gives 3.
  if (mods & Qt::ShiftModifier) result.shift |= 1;
  if (mods & Qt::ControlModifier) result.shift |= 2;
  if (mods & Qt::AltModifier) result.shift |= 4;
  // The physical key decides for the character keys; the keypad's digits
  // and navigation keys follow Num Lock, which Qt's key already reflects.
  result.code = FromPhysicalKey(event->nativeScanCode());
  // The & yields a flag set, turned into the bool FromQtKey takes.
  if (result.code == 0) result.code = FromQtKey(event->key(), mods & Qt::KeypadModifier);
  return result;
}

int KeyAscii(const QKeyEvent* event) {
  if (!event) return 0;
  // Checked before the text, since Qt's text for Return is a control character that the test below
  // would drop.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return 13;
  const QString text = event->text();
  if (text.isEmpty()) return 0;
  // Only the first code point counts; toUcs4 joins a surrogate pair, so a character beyond U+FFFF
  // comes back as one code.
  const char32_t code = text.toUcs4().value(0);
  // Control characters, DEL and anything Qt does not call printable give 0.
  if (code < 32 || code == 127 || !QChar::isPrint(code)) return 0;
  return int(code);
}

}  // namespace platform::window
