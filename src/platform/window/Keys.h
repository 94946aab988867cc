#pragma once
// Key events as the forms' key handlers read them: the Windows virtual-key
// code and Shift mask (1 Shift, 2 Ctrl, 4 Alt) of the physical key, so that
// Ctrl+Q is Ctrl+Q under a Thai layout too, and the character a key types,
// given only for printable text and Enter (Qt also attaches control
// characters to Delete, Ctrl+O...).
class QKeyEvent;

namespace platform::window {

struct KeyCode {
  int code = 0;   // virtual-key code; 0 for keys without one
  int shift = 0;  // 1 Shift, 2 Ctrl, 4 Alt
};

KeyCode ToKeyCode(const QKeyEvent* event);
// The typed character's code (Unicode; ASCII for ASCII), 13 for Enter, 0 for
// everything else.
int KeyAscii(const QKeyEvent* event);

}  // namespace platform::window
