#include "platform/window/KeysAhead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/window/XServer.h"

namespace platform::window {

// Keys reach a native window first, then its focus widget: the keys of
// every window are taken there, before a window's own filters see them.
class KeysAhead::EveryWindowKeys : public QObject {
 public:
  explicit EveryWindowKeys(KeysAhead& keys) : keys_(keys) { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !watched->isWindowType()) return false;
    // A box that a window being loaded opens waits for its answer in front
    // of everything: its keys are its own, never held for the window to come.
    const bool boxKeys = QApplication::activeModalWidget() && !BlockedByModal(static_cast<QWindow*>(watched));
    return !boxKeys && keys_.Hold(*static_cast<QKeyEvent*>(e));
  }

 private:
  KeysAhead& keys_;
};

namespace {

// The holds whose keys are being given, the innermost last: a key one gives
// may open a window whose own hold begins before the keys typed after that
// key have been given.
std::vector<KeysAhead*>& Giving() {
  static std::vector<KeysAhead*> giving;
  return giving;
}

void StopGiving(KeysAhead* keys) {
  auto& giving = Giving();
  giving.erase(std::remove(giving.begin(), giving.end(), keys), giving.end());
}

}  // namespace

KeysAhead::KeysAhead() = default;
KeysAhead::~KeysAhead() { StopGiving(this); }

void KeysAhead::HoldFromEveryWindow(bool on) {
  if (!on) everyWindow_.reset();
  else if (!everyWindow_) everyWindow_ = std::make_unique<EveryWindowKeys>(*this);
}

void KeysAhead::Begin(From from) {
  // A key that another hold gave opened this window: the keys that hold has
  // still to give were typed before any that come now, and are this
  // window's first (F9 given back to the player window after the exit
  // menu, the Esc behind it meant for the queue panel F9 opens).
  KeysAhead* giving = Giving().empty() ? nullptr : Giving().back();
  if (giving && giving != this && !giving->kept_.isEmpty()) {
    kept_ = giving->kept_ + kept_;
    giving->kept_.clear();
  }
  holding_ = true;
  if (from == From::EveryWindow) HoldFromEveryWindow(true);
  QCoreApplication::processEvents();
}

bool KeysAhead::Hold(const QKeyEvent& key) {
  if (!holding_) return false;
  kept_.push_back(std::shared_ptr<QKeyEvent>(key.clone()));
  return true;
}

void KeysAhead::GiveTo(QWidget* window, const std::function<void(const QKeyEvent&)>& below) {
  holding_ = false;
  HoldFromEveryWindow(false);
  QPointer<QWidget> to(window);
  QSet<int> pressed;
  Giving().push_back(this);
  // Taken one at a time: a key given below may open the next window, whose
  // hold keeps the keys left here ahead of those typed after them.
  while (!kept_.isEmpty() && !holding_) {
    const std::shared_ptr<QKeyEvent> key = kept_.takeFirst();
    const int code = int(key->nativeScanCode()) ? int(key->nativeScanCode()) : key->key();
    if (key->type() == QEvent::KeyPress) pressed.insert(code);
    else if (!pressed.contains(code)) continue;
    // A key given earlier may have opened a modal window in front of `to`
    // (F9 given to the player window opens its queue panel): the keys
    // behind it are that window's, as they would be were they typed now.
    const bool given = to && to->isVisible() && to->windowHandle() && GiveKey(*key, to->windowHandle());
    if (!given && below) below(*key);
  }
  StopGiving(this);
}

}  // namespace platform::window
