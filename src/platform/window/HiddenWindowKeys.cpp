#include "platform/window/HiddenWindowKeys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <memory>

#include "platform/window/XServer.h"

namespace platform::window {

namespace {

const QString kName = QStringLiteral("HiddenWindowKeys");

// Moves the input focus from one of the program's windows to another: at
// once where the X server has it in either (a program may move its own
// focus), else asked for as any window asks for it.
void MoveFocus(QWidget* from, QWidget* to);

// The X ids of native windows that went with their window, and where their
// keys go now (the X server hands a window the keys typed while it had the
// focus; those still on their way when it goes would be dropped).
void KeysOfGoneWindowGoTo(QWindow* gone, std::function<QWidget*()> receiver);
// A native window made under an id of the past keeps its own keys.
void KeysOfOwnWindow(QWindow* window);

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
  // The window is being deleted: its native window goes right after.
  ~HiddenWindowKeys() override { KeysOfGoneWindowGoTo(watched_, ReceiverOf(window_, owner_)); }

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
    KeysOfGoneWindowGoTo(watched_, ReceiverOf(window_, owner_));
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (watched_) watched_->installEventFilter(this);
    KeysOfOwnWindow(watched_);
  }

  // The modal window that is up, else the owner.
  static std::function<QWidget*()> ReceiverOf(QPointer<QWidget> window, std::function<QWidget*()> owner) {
    return [window, owner] {
      QWidget* modal = ShownModalWindow();
      if (modal && modal != window) return modal;
      QWidget* to = owner ? owner() : nullptr;
      return to && to != window && to->isVisible() ? to : nullptr;
    };
  }

  QWidget* Receiver() const { return ReceiverOf(window_, owner_)(); }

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
#include <xcb/xcb.h>

namespace platform::window {

namespace {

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

// Keys the X server addressed to a native window of ours that has gone
// since (unloaded, or made anew) are turned to the window that now receives
// them, before Qt looks for their window and, finding none, drops them.
class GoneWindowKeys : public QAbstractNativeEventFilter {
 public:
  void Add(xcb_window_t id, std::function<QWidget*()> receiver) {
    // A few recent ones suffice: their keys are read within moments.
    constexpr int kKept = 16;
    order_.removeAll(id);
    order_.append(id);
    receivers_.insert(id, std::move(receiver));
    while (order_.size() > kKept) receivers_.remove(order_.takeFirst());
  }
  void Forget(xcb_window_t id) {
    order_.removeAll(id);
    receivers_.remove(id);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != QByteArrayLiteral("xcb_generic_event_t") || receivers_.isEmpty()) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const int kind = event->response_type & ~0x80;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    const auto it = receivers_.constFind(key->event);
    if (it == receivers_.constEnd()) return false;
    QWidget* to = (*it)();
    if (!to) return false;
    key->event = static_cast<xcb_window_t>(to->window()->winId());
    key->child = XCB_NONE;
    return false;
  }

 private:
  QHash<xcb_window_t, std::function<QWidget*()>> receivers_;
  QList<xcb_window_t> order_;
};

GoneWindowKeys* GoneKeys() {
  static GoneWindowKeys* keys = [] {
    auto* k = new GoneWindowKeys;
    qApp->installNativeEventFilter(k);
    return k;
  }();
  return keys;
}

void KeysOfGoneWindowGoTo(QWindow* gone, std::function<QWidget*()> receiver) {
  if (!gone || !gone->handle() || !XServer()) return;
  GoneKeys()->Add(static_cast<xcb_window_t>(gone->winId()), std::move(receiver));
}

void KeysOfOwnWindow(QWindow* window) {
  if (!window || !window->handle() || !XServer()) return;
  GoneKeys()->Forget(static_cast<xcb_window_t>(window->winId()));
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
