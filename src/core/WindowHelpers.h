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
// tail; sets position back to 0. It acts only on text typed at the end of
// the box: a key released with Ctrl held is a command (Ctrl+A, Ctrl+V,
// Ctrl+Z...), and a key released while the box holds a selection (Ctrl+A
// whose Ctrl was let go first, the mouse), with its caret inside the text,
// empty, or unchanged since its text was last set leaves the box as it is.
void ScrollCombo(QComboBox* combo, int& position, int key, int shift);

}  // namespace core
