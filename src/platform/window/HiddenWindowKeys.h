#pragma once
// Keys for a window the program has hidden go where the focus belongs.
// A window manager slower than the program may map a window that was shown
// and hidden again before it came to it, and then hand it the focus asked
// for at the showing: the window stays on the screen, hidden to the program,
// and takes the keys typed next. Such a window is taken off the screen again
// as soon as it shows itself, gets the focus or a key; the key goes on to
// the window that should have had it, which is given the focus.
// Keys the X server handed such a window before it went (unloaded at once,
// as a search closed by Esc is) but that the program reads only afterwards,
// on a busy computer, go on the same way instead of being dropped.
#include <QWidget>
#include <functional>

namespace platform::window {

// While `window` is hidden, and once it has gone, keys that reach it go
// where a key meant for owner() goes (KeyReceiver; owner() may be nullptr).
void PassKeysWhileHidden(QWidget* window, std::function<QWidget*()> owner);

// Takes a window off the screen that the X server still shows although the
// program has hidden it; nothing for a window that is shown or unmapped.
void WithdrawIfHidden(QWidget* window);

}  // namespace platform::window
