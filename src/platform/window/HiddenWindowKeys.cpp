#include "platform/window/HiddenWindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include "platform/window/BlockedWindowKeys.h"
#include "platform/window/XServer.h"

namespace platform::window {

namespace {

const QString kName = QStringLiteral("HiddenWindowKeys");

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
  ~HiddenWindowKeys() override { KeysOfGoneWindowGoTo(watched_); }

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
    KeysOfGoneWindowGoTo(watched_);
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (watched_) watched_->installEventFilter(this);
  }

  // The X server hands a window the keys typed while it had the focus;
  // those still on their way when it goes are the owner's.
  void KeysOfGoneWindowGoTo(QWindow* gone) const {
    if (gone && gone->handle()) KeysOfGoneWindowAreFor(quint32(gone->winId()), owner_);
  }

  // The focus moves on before the hidden window leaves the screen (the X
  // server would otherwise hand it to no window); the key goes where a key
  // meant for the owner goes.
  void HandOver(const QKeyEvent* key) {
    QWidget* owner = owner_ ? owner_() : nullptr;
    QWindow* meant = owner ? owner->window()->windowHandle() : nullptr;
    QWindow* to = KeyReceiver(meant);
    if (to) MoveFocusTo(to);
    WithdrawIfHidden(window_);
    if (key) GiveKey(*key, meant);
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
