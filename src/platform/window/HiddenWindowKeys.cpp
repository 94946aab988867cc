#include "platform/window/HiddenWindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <memory>

namespace platform::window {

namespace {

const QString kName = QStringLiteral("HiddenWindowKeys");

// Moves the input focus from one of the program's windows to another: at
// once where the X server has it in either (a program may move its own
// focus), else asked for as any window asks for it.
void MoveFocus(QWidget* from, QWidget* to);

// Watches the window's native window (which gets the keys and the focus
// before any widget) and the widget (whose native window may be made anew).
class HiddenWindowKeys : public QObject {
 public:
  HiddenWindowKeys(QWidget* window, std::function<QWidget*()> owner)
      : QObject(window), window_(window), owner_(std::move(owner)) {
    setObjectName(kName);
    window->installEventFilter(this);
    WatchNativeWindow();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_) {
      if (e->type() == QEvent::WinIdChange) WatchNativeWindow();
      return false;
    }
    if (!window_ || window_->isVisible()) return false;
    switch (e->type()) {
      case QEvent::Expose:
        WithdrawIfHidden(window_);
        return false;
      case QEvent::FocusIn:
        HandOver(nullptr);
        return false;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        HandOver(static_cast<QKeyEvent*>(e));
        return true;
      default:
        return false;
    }
  }

 private:
  void WatchNativeWindow() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (watched_) watched_->installEventFilter(this);
  }

  QWidget* Receiver() const {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window_ && modal->isVisible()) return modal;
    QWidget* owner = owner_ ? owner_() : nullptr;
    return owner && owner != window_ && owner->isVisible() ? owner : nullptr;
  }

  // The focus moves on before the hidden window leaves the screen (the X
  // server would otherwise hand it to no window); the key goes to the
  // receiver's native window, which gives it to the receiver's focus widget
  // as any key of its own.
  void HandOver(const QKeyEvent* key) {
    QWidget* to = Receiver();
    if (to) MoveFocus(window_, to);
    WithdrawIfHidden(window_);
    if (!to || !key || !to->windowHandle()) return;
    std::unique_ptr<QKeyEvent> copy(key->clone());
    QCoreApplication::sendEvent(to->windowHandle(), copy.get());
  }

  QPointer<QWidget> window_;
  QPointer<QWindow> watched_;
  std::function<QWidget*()> owner_;
};

}  // namespace

void PassKeysWhileHidden(QWidget* window, std::function<QWidget*()> owner) {
  if (!window) return;
  window = window->window();
  window->winId();
  // Set once per window: a second call only names the owner anew.
  delete window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
  new HiddenWindowKeys(window, std::move(owner));
}

}  // namespace platform::window

// X last: its macros (KeyPress, FocusIn...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::window {

namespace {

Display* XServer() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

void MoveFocus(QWidget* from, QWidget* to) {
  Display* display = XServer();
  ::Window focus = 0;
  int revert = 0;
  if (display) XGetInputFocus(display, &focus, &revert);
  const auto fromId = static_cast<::Window>(from->winId());
  const auto toId = static_cast<::Window>(to->winId());
  if (!display || (focus != fromId && focus != toId)) {
    to->activateWindow();
    return;
  }
  // Already there for the X server while the program was told otherwise:
  // the focus goes by the root, so that the move is announced.
  if (focus == toId) XSetInputFocus(display, DefaultRootWindow(display), RevertToParent, CurrentTime);
  XSetInputFocus(display, toId, RevertToParent, CurrentTime);
  XFlush(display);
}

}  // namespace

void WithdrawIfHidden(QWidget* window) {
  if (!window || window->isVisible() || !window->testAttribute(Qt::WA_WState_Created)) return;
  Display* display = XServer();
  if (!display) return;
  const auto id = static_cast<::Window>(window->winId());
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, id, &attributes) || attributes.map_state == IsUnmapped) return;
  // Unmapped, and the window manager told, as a program withdraws a window.
  XWithdrawWindow(display, id, XScreenNumberOfScreen(attributes.screen));
  XFlush(display);
}

}  // namespace platform::window
