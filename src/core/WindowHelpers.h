#pragma once
// Window services of both programs: MoveForm drags a borderless window by any
// spot, ScrollCombo completes what the user types in a combo box from the
// box's own list. Both log a failure under "modMain" and their own name.
class QComboBox;
class QWidget;

namespace core {

// Called from a mouse-press handler: the window follows the mouse until the
// button is released.
void MoveForm(QWidget* window);

// Called from a combo box's key-up handler with the virtual-key code, the
// shift mask of the release (1 Shift, 2 Ctrl, 4 Alt) and a caret position
// (0: take the box's own caret). Completes the text before the caret with the
// first entry that begins with it (case ignored), selecting the completed
// tail; sets position back to 0. A key released with Ctrl held is a command
// (Ctrl+A, Ctrl+V, Ctrl+Z...), not typing, and so is a key released when
// nothing was typed since the box's text was last set (Ctrl+A whose Ctrl
// was let go first): both leave the box as it is, its selection included.
void ScrollCombo(QComboBox* combo, int& position, int key, int shift);

}  // namespace core
