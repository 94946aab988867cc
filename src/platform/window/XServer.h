#pragma once
// What the window code asks of the desktop beneath Qt: the program's
// connection to the X server, and the modal window that is up.
typedef struct _XDisplay Display;
class QWidget;

namespace platform::window {

// The program's X server connection; nullptr when not on X (or before the
// application exists).
Display* XServer();

// The modal window that is shown (Qt's active modal widget once it has a
// native window), else nullptr.
QWidget* ShownModalWindow();

}  // namespace platform::window
