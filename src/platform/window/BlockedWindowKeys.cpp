#include "platform/window/BlockedWindowKeys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <memory>

#include "platform/window/XServer.h"
#include "platform/window/XKeyEvents.h"

namespace platform::window {

namespace {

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
    QWindow* typedInto = OwnWindow(window);
    // Behind a key taken here, every key waits its turn, whatever its window.
    if (pending_.empty() && typedInto && !BlockedByModal(typedInto)) return false;
    // A window of the program that has gone since (unloaded) is none of
    // Qt's any more: its keys are meant for the window named in its place,
    // and Qt hands them over itself when nothing stands in the way.
    QWindow* meant = typedInto ? typedInto : GoneOwner(window);
    if (pending_.empty() && !typedInto && meant && KeyReceiver(meant) == meant) {
      QWindow* focus = QGuiApplication::focusWindow();
      if (!focus || focus == meant) {
        RetargetXKey(message, quint32(meant->winId()));
        return false;
      }
    }
    std::unique_ptr<QKeyEvent> key = KeyEventFromX(message);
    MarkRepeat(key);
    pending_.push_back({std::move(key), QPointer<QWindow>(meant)});
    DeliverLater();
    return true;
  }

  void SetFocusWait(bool waiting) {
    focusWaits_ += waiting ? 1 : -1;
    if (focusWaits_ == 0) DeliverLater();
  }

  // A native window made anew under the id takes its own keys (OwnWindow).
  void SetGoneOwner(quint32 id, std::function<QWidget*()> owner) {
    // A few recent ones suffice: their keys are read within moments.
    goneOrder_.removeAll(id);
    goneOrder_.append(id);
    goneOwners_.insert(id, std::move(owner));
    if (goneOrder_.size() > 16) goneOwners_.remove(goneOrder_.takeFirst());
  }

 private:
  QWindow* GoneOwner(quint32 id) const {
    const auto owner = goneOwners_.constFind(id);
    QWidget* widget = owner != goneOwners_.constEnd() ? (*owner)() : nullptr;
    return widget ? widget->window()->windowHandle() : nullptr;
  }

  struct TakenKey {
    std::unique_ptr<QKeyEvent> key;
    QPointer<QWindow> meant;
  };

  // A held key's repeats come as a release and a press of one time stamp;
  // Qt marks both as repeats, and so is it here.
  void MarkRepeat(std::unique_ptr<QKeyEvent>& key) {
    if (key->type() != QEvent::KeyPress || pending_.empty()) return;
    std::unique_ptr<QKeyEvent>& release = pending_.back().key;
    if (release->type() != QEvent::KeyRelease || release->nativeScanCode() != key->nativeScanCode() ||
        release->timestamp() != key->timestamp())
      return;
    release = Repeat(*release);
    key = Repeat(*key);
  }

  static std::unique_ptr<QKeyEvent> Repeat(const QKeyEvent& k) {
    auto repeat = std::make_unique<QKeyEvent>(k.type(), k.key(), k.modifiers(), k.nativeScanCode(),
                                              k.nativeVirtualKey(), k.nativeModifiers(), k.text(), true);
    repeat->setTimestamp(k.timestamp());
    return repeat;
  }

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
      TakenKey& next = pending_.front();
      if (!KeyReceiver(next.meant)) return;
      TakenKey taken = std::move(next);
      pending_.pop_front();
      GiveKey(*taken.key, taken.meant);
    }
  }

  std::deque<TakenKey> pending_;
  QHash<quint32, std::function<QWidget*()>> goneOwners_;
  QList<quint32> goneOrder_;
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

void KeysOfGoneWindowAreFor(quint32 xWindow, std::function<QWidget*()> owner) {
  if (BlockedWindowKeys* keys = Instance(true)) keys->SetGoneOwner(xWindow, std::move(owner));
}

}  // namespace platform::window
