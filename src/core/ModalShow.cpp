#include "core/ModalShow.h"

#include <QEvent>
#include <QPointer>

#include "platform/window/Window.h"

namespace core {

namespace {

// Watches one window and runs the continuation once, at its first hide or
// when it is destroyed, then removes itself.
class CloseWatcher : public QObject {
 public:
  CloseWatcher(QWidget* window, std::function<void()> afterClose)
      : QObject(window), afterClose_(std::move(afterClose)) {
    window->installEventFilter(this);
  }
  ~CloseWatcher() override { Fire(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide && watched == parent()) {
      Fire();
      deleteLater();
    }
    return false;
  }

 private:
  void Fire() {
    if (!afterClose_) return;
    auto run = std::move(afterClose_);
    afterClose_ = nullptr;
    run();
  }
  std::function<void()> afterClose_;
};

}  // namespace

void ShowModal(QWidget* window, QWidget* owner, std::function<void()> afterClose) {
  if (!window) return;
  // Owned: kept above its owner, still a top-level window of its own.
  if (owner) platform::window::SetTransientFor(window, owner);
  window->setWindowModality(Qt::ApplicationModal);
  if (afterClose) new CloseWatcher(window, std::move(afterClose));
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace core
