#pragma once
// Keeps a window in or out of the always-on-top layer.
class QWidget;

namespace modDeclare {

// flag -1: topmost; 0: not topmost; any other value: raised within its own
// layer. The window keeps its place and size, is not activated, and is not
// shown as a side effect (a hidden panel stays hidden).
void FormOnTop(QWidget* window, int flag);

}  // namespace modDeclare
