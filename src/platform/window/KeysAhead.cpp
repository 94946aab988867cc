#include "platform/window/KeysAhead.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace platform::window {

KeysAhead::KeysAhead() = default;
KeysAhead::~KeysAhead() = default;

void KeysAhead::Begin() {
  holding_ = true;
  QCoreApplication::processEvents();
}

bool KeysAhead::Hold(const QKeyEvent& key) {
  if (!holding_) return false;
  kept_.push_back(std::shared_ptr<QKeyEvent>(key.clone()));
  return true;
}

void KeysAhead::GiveTo(QWidget* window, const std::function<void(const QKeyEvent&)>& below) {
  holding_ = false;
  QPointer<QWidget> to(window);
  QSet<int> pressed;
  // Taken one at a time: a key given below may open the next window, whose
  // hold keeps the keys left here ahead of those typed after them.
  while (!kept_.isEmpty() && !holding_) {
    const std::shared_ptr<QKeyEvent> key = kept_.takeFirst();
    const int code = int(key->nativeScanCode()) ? int(key->nativeScanCode()) : key->key();
    if (key->type() == QEvent::KeyPress) pressed.insert(code);
    else if (!pressed.contains(code)) continue;
    std::unique_ptr<QKeyEvent> copy(key->clone());
    if (to && to->isVisible() && to->windowHandle()) {
      QCoreApplication::sendEvent(to->windowHandle(), copy.get());
    } else if (below) {
      below(*copy);
    }
  }
}

}  // namespace platform::window
