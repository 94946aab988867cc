#pragma once
// Keys typed into a window that a modal window blocks go to the modal one.
// The X server hands keys to the window that holds the focus; a window shown
// modal gets it only once the window manager hands it over (seconds on a
// busy computer, never with one that stopped answering), and Qt drops the
// keys it reads meanwhile for the window below, as blocked. They are taken
// before Qt looks at them and given to the modal window in the order typed.
// Keys typed into a window that has gone before the program read them (the
// player window unloaded by Ctrl+Q, the keys behind it meant for the exit
// menu) go the same way to the window that has the focus now.

namespace platform::window {

// From now on, for the whole program (once is enough; more calls do nothing).
void PassOnKeysOfBlockedOrGoneWindows();

// While WaitForFocus leaves the user's keys unread, keys taken earlier wait
// too: they reach the window after those it holds already.
void HoldBlockedKeysDuringFocusWait(bool waiting);

}  // namespace platform::window
