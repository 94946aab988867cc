#include "platform/window/KeysAhead.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace platform::window {

KeysAhead::KeysAhead() = default;
KeysAhead::~KeysAhead() = default;

void KeysAhead::Begin() {
  kept_.clear();
  holding_ = true;
  QCoreApplication::processEvents();
}

bool KeysAhead::Hold(const QKeyEvent& key) {
  if (!holding_) return false;
  kept_.push_back(std::shared_ptr<QKeyEvent>(key.clone()));
  return true;
}

void KeysAhead::GiveTo(QWidget* window) {
  holding_ = false;
  const QVector<std::shared_ptr<QKeyEvent>> kept = std::exchange(kept_, {});
  QPointer<QWidget> to(window);
  QSet<int> pressed;
  for (const auto& key : kept) {
    if (!to || !to->isVisible() || !to->windowHandle()) return;
    const int code = int(key->nativeScanCode()) ? int(key->nativeScanCode()) : key->key();
    if (key->type() == QEvent::KeyPress) pressed.insert(code);
    else if (!pressed.contains(code)) continue;
    std::unique_ptr<QKeyEvent> copy(key->clone());
    QCoreApplication::sendEvent(to->windowHandle(), copy.get());
  }
}

}  // namespace platform::window
