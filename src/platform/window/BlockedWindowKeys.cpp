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

#include "platform/window/XKeyEvents.h"
#include "platform/window/XServer.h"

#include <xcb/xcb.h>

namespace platform::window {

namespace {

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
        // Readdressed: Qt reads it as typed into that window.
        static_cast<xcb_key_press_event_t*>(message)->event = quint32(meant->winId());
        static_cast<xcb_key_press_event_t*>(message)->child = XCB_NONE;
        return false;
      }
    }
    TakenKey taken{KeptXKey(message), QPointer<QWindow>(meant)};
    if (!pending_.empty() && IsRepeat(pending_.back().key, taken.key)) pending_.back().repeat = taken.repeat = true;
    pending_.push_back(std::move(taken));
    DeliverLater();
    return true;
  }

  void SetFocusWait(bool waiting) {
    focusWaits_ += waiting ? 1 : -1;
    if (focusWaits_ == 0) DeliverLater();
  }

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
    QWidget* widget = owner != goneOwners_.constEnd() && *owner ? (*owner)() : nullptr;
    return widget ? widget->window()->windowHandle() : nullptr;
  }

  struct TakenKey {
    XKey key;
    QPointer<QWindow> meant;
    bool repeat = false;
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
      if (!KeyReceiver(pending_.front().meant)) return;
      const TakenKey taken = pending_.front();
      pending_.pop_front();
      GiveKey(*KeyEventFromX(taken.key, taken.repeat), taken.meant);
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
