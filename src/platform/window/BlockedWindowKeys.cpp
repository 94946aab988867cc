#include "platform/window/BlockedWindowKeys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <memory>

#include "platform/window/XKeyEvents.h"
#include "platform/window/XServer.h"

namespace platform::window {

namespace {

// Qt tells each window when a modal window starts and stops blocking it.
class BlockedWindows : public QObject {
 public:
  BlockedWindows() { qApp->installEventFilter(this); }
  bool Contains(QWindow* window) const { return window && blocked_.contains(window); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWindowType()) return false;
    auto* window = static_cast<QWindow*>(watched);
    if (e->type() == QEvent::WindowBlocked && !blocked_.contains(window)) {
      blocked_.insert(window);
      connect(window, &QObject::destroyed, this, [this, window] { blocked_.remove(window); });
    } else if (e->type() == QEvent::WindowUnblocked) {
      blocked_.remove(window);
    }
    return false;
  }

 private:
  QSet<QWindow*> blocked_;
};

// The window that takes a key now: the modal window that is up, else the
// window with the focus, else the one the key was typed into, while they
// are shown and not blocked.
QWindow* ReceiverNow(const QPointer<QWindow>& typedInto, const BlockedWindows& blocked) {
  if (QWidget* modal = ShownModalWindow()) return modal->windowHandle();
  QWindow* focus = QGuiApplication::focusWindow();
  if (focus && focus->isVisible()) return focus;
  return typedInto && typedInto->isVisible() && !blocked.Contains(typedInto) ? typedInto.data() : nullptr;
}

QWindow* OwnWindow(quint32 id) {
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (window->handle() && quint32(window->winId()) == id) return window;
  }
  return nullptr;
}

class BlockedWindowKeys : public QObject, public QAbstractNativeEventFilter {
 public:
  BlockedWindowKeys() {
    qApp->installNativeEventFilter(this);
    // Keys wait for a window to give them to: the next one to get the focus.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { DeliverLater(); });
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != QByteArrayLiteral("xcb_generic_event_t")) return false;
    quint32 window = 0;
    if (!IsXKey(message, window)) return false;
    // A window of the program that has gone since (unloaded) is none of
    // Qt's any more, and Qt would drop its keys.
    QWindow* typedInto = OwnWindow(window);
    // Behind a key taken here, every key waits its turn, whatever its window.
    if (pending_.empty() && typedInto && !blocked_.Contains(typedInto)) return false;
    pending_.push_back({KeyEventFromX(message), QPointer<QWindow>(typedInto)});
    DeliverLater();
    return true;
  }

  void SetFocusWait(bool waiting) {
    focusWaits_ += waiting ? 1 : -1;
    if (focusWaits_ == 0) DeliverLater();
  }

 private:
  struct TakenKey {
    std::unique_ptr<QKeyEvent> key;
    QPointer<QWindow> typedInto;
  };

  void DeliverLater() {
    if (pending_.empty() || scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
  }

  // One at a time: a key may open or close a window, which decides where
  // the next one goes. With no window to take them (the focus between two
  // windows), the keys wait for the next window to get the focus.
  void Deliver() {
    scheduled_ = false;
    while (!pending_.empty() && focusWaits_ == 0) {
      QWindow* to = ReceiverNow(pending_.front().typedInto, blocked_);
      if (!to) return;
      TakenKey taken = std::move(pending_.front());
      pending_.pop_front();
      QCoreApplication::sendEvent(to, taken.key.get());
    }
  }

  BlockedWindows blocked_;
  std::deque<TakenKey> pending_;
  int focusWaits_ = 0;
  bool scheduled_ = false;
};

BlockedWindowKeys* Instance(bool make) {
  static BlockedWindowKeys* keys = nullptr;
  if (!keys && make && QGuiApplication::platformName() == QStringLiteral("xcb")) keys = new BlockedWindowKeys;
  return keys;
}

}  // namespace

void PassOnKeysOfBlockedOrGoneWindows() { Instance(true); }

void HoldBlockedKeysDuringFocusWait(bool waiting) {
  if (BlockedWindowKeys* keys = Instance(false)) keys->SetFocusWait(waiting);
}

}  // namespace platform::window
