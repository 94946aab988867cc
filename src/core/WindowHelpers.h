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

// Called from a combo box's key-up handler with the virtual-key code and a
// caret position (0: take the box's own caret). Completes the text before
// the caret with the first entry that begins with it (case ignored),
// selecting the completed tail; sets position back to 0.
void ScrollCombo(QComboBox* combo, int& position, int key);

}  // namespace core
