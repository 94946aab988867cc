#pragma once
// What the window code asks of the desktop beneath Qt and of Qt: the
// program's connection to the X server, and where a key goes.
typedef struct _XDisplay Display;
class QKeyEvent;
class QWindow;

namespace platform::window {

// The program's X server connection; nullptr when not on X (or before the
// application exists).
Display* XServer();
// The program's window of this X window id (nullptr: none, or one that went).
QWindow* OwnWindow(unsigned long xWindow);

// Moves the input focus to `to`: at once where the X server has it in a
// window of the program (a program may move its own focus; from `to`
// itself it goes by the root, so that the move is announced, unless
// `announce` is false), else asked for as any window asks for it.
void MoveFocusTo(QWindow* to, bool announce = true);

// Where a key goes, by the one rule every key of the program follows,
// whether Qt hands it over as it comes or it was held or taken on its way:
// to the modal window that is up, unless the key is meant for that window
// or one of its own; else to the window it is meant for, while that is
// shown; else to the window with the focus, while that is shown. With none
// of them, no window takes the key yet.

// The window that takes now a key meant for `meant` (nullptr: for no window
// in particular, or for one that went); nullptr when none does.
QWindow* KeyReceiver(QWindow* meant);
// Whether the modal window that is up keeps the keys from `window`.
bool BlockedByModal(const QWindow* window);
// Gives the key to KeyReceiver(meant), which handles it as its own keys
// (its focus widget first); false when no window takes it.
bool GiveKey(const QKeyEvent& key, QWindow* meant);

}  // namespace platform::window
