/*
 * Finds the program's X connection and its windows, and decides which window a key reaches.
 * KeyReceiver applies the routing rule using BlockedByModal and the shown modal window, and
 * GiveKey delivers a copy of the key there synchronously. MoveFocusTo sets the X input focus
 * directly only when the server already has it in one of the program's windows; otherwise it falls
 * back to Qt's activation request.
 */
#include "platform/window/XServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace platform::window {

Display* XServer() {
  // Qt's X11 native interface exists only on the xcb platform, so any other platform returns
  // nullptr here.
  if (!qApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

QWindow* OwnWindow(unsigned long xWindow) {
  for (QWindow* window : QGuiApplication::allWindows()) {
    // handle() is checked first because winId() would create a native window for a QWindow that
    // has none.
    if (window->handle() && static_cast<unsigned long>(window->winId()) == xWindow) return window;
  }
  return nullptr;
}

namespace {

QWindow* ShownModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() ? modal->windowHandle() : nullptr;
}

bool Shown(const QWindow* window) { return window && window->isVisible(); }

}  // namespace

bool BlockedByModal(const QWindow* window) {
  const QWindow* modal = ShownModalWindow();
  // The modal window's own windows (inside it, or owned by it) are not blocked.
  for (const QWindow* w = window; modal && w; w = w->transientParent() ? w->transientParent() : w->parent()) {
    if (w == modal) return false;
  }
  return modal != nullptr;
}

QWindow* KeyReceiver(QWindow* meant) {
  if (BlockedByModal(meant)) return ShownModalWindow();
  if (Shown(meant)) return meant;
  QWindow* focus = QGuiApplication::focusWindow();
  return Shown(focus) ? focus : nullptr;
}

bool GiveKey(const QKeyEvent& key, QWindow* meant) {
  QWindow* to = KeyReceiver(meant);
  if (!to) return false;
  // The caller's event stays untouched, since sendEvent may mark the event it gets as accepted or
  // ignored.
  std::unique_ptr<QKeyEvent> copy(key.clone());
  QCoreApplication::sendEvent(to, copy.get());
  return true;
}

}  // namespace platform::window

// X last: its macros (KeyPress, FocusIn...) clash with Qt's names.
#include <X11/Xlib.h>

namespace platform::window {

void MoveFocusTo(QWindow* to, bool announce) {
  Display* display = XServer();
  ::Window focus = 0;
  int revert = 0;
  if (display) XGetInputFocus(display, &focus, &revert);
  const auto toId = static_cast<::Window>(to->winId());
  // When not on X, or when the focus lies in another client's window, Qt's activation request is
  // used instead.
  if (!display || !OwnWindow(focus)) {
    to->requestActivate();
    return;
  }
  if (focus == toId && !announce) return;
  if (focus == toId) XSetInputFocus(display, DefaultRootWindow(display), RevertToParent, CurrentTime);
  XSetInputFocus(display, toId, RevertToParent, CurrentTime);
  // Sends the queued focus requests to the server now rather than at the next Xlib call.
  XFlush(display);
}

}  // namespace platform::window
