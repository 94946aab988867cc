#pragma once
// Keys the X server sends that Qt would drop go where KeyReceiver says: a
// window shown modal gets the focus only once the window manager hands it
// over (seconds on a busy computer, never with one that stopped answering),
// and Qt drops the keys read meanwhile for the window below, as blocked;
// keys typed into a window that went before the program read them (the
// player window unloaded by Ctrl+Q, the keys behind it meant for the exit
// menu) would be dropped too. They are taken before Qt looks at them and
// given in the order typed; every key read behind one so taken waits.
#include <QtGlobal>
#include <functional>

class QWidget;

namespace platform::window {

// From now on, for the whole program (once is enough; more calls do nothing).
void PassOnKeysOfBlockedOrGoneWindows();

// While WaitForFocus leaves the user's keys unread, keys taken earlier wait
// too: they reach the window after those it holds already.
void HoldBlockedKeysDuringFocusWait(bool waiting);

// Keys the X server addresses to the native window `xWindow` once it has
// gone are meant for owner() (nullptr: for no window in particular).
void KeysOfGoneWindowAreFor(quint32 xWindow, std::function<QWidget*()> owner);

}  // namespace platform::window
