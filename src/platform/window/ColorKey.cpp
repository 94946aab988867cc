// The colour key: a window's mask rebuilt from what it shows, leaving out the
// pixels of the key colour, so that they are neither seen nor clicked.
#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/window/Window.h"

namespace platform::window {

namespace {

const char* const kKeyProperty = "tunoraColorKey";

QColor KeyOf(const QWidget* window) { return window->property(kKeyProperty).value<QColor>(); }

// Watches paints, resizes and shows of every window with a key, and rebuilds
// its mask once per turn of the event loop.
class ColorKeyWatcher : public QObject {
 public:
  static ColorKeyWatcher& Instance() {
    static ColorKeyWatcher* watcher = [] {
      auto* w = new ColorKeyWatcher;
      qApp->installEventFilter(w);
      return w;
    }();
    return *watcher;
  }

  void Schedule(QWidget* window) {
    if (building_ || pending_.contains(window)) return;
    pending_.append(window);
    QTimer::singleShot(0, this, [this] { BuildPending(); });
  }

  void Build(QWidget* window) {
    if (!window) return;
    const QColor key = KeyOf(window);
    if (!key.isValid() || window->size().isEmpty()) return;
    building_ = true;
    QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    building_ = false;
    if (shown.size() != window->size()) shown = shown.scaled(window->size());
    const QImage mask = shown.createMaskFromColor(key.rgb(), Qt::MaskInColor);  // key pixels clear, others set
    if (mask == window->property("tunoraColorKeyMask").value<QImage>()) return;
    window->setProperty("tunoraColorKeyMask", mask);
    const QRegion region(QBitmap::fromImage(mask));
    // A window all of the key colour shows nothing (an empty mask would show all).
    window->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    // The window and its widgets were last painted inside the old mask
    // only: what the new mask brings in (a highlighted row where a
    // key-coloured one was) still holds the pixels of before, which the
    // screen would show. Painted again, each widget for itself (a window's
    // own update leaves its widgets' pixels as they were).
    window->update();
    for (QWidget* child : window->findChildren<QWidget*>()) child->update();
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (building_ || (type != QEvent::Paint && type != QEvent::Resize && type != QEvent::Show)) return false;
    if (auto* widget = qobject_cast<QWidget*>(object)) {
      QWidget* window = widget->window();
      if (KeyOf(window).isValid()) Schedule(window);
    }
    return false;
  }

 private:
  void BuildPending() {
    const QList<QPointer<QWidget>> windows = pending_;
    pending_.clear();
    for (const QPointer<QWidget>& window : windows) Build(window);
  }

  QList<QPointer<QWidget>> pending_;
  bool building_ = false;
};

}  // namespace

void SetColorKey(QWidget* window, const QColor& key) {
  if (!window) return;
  window = window->window();
  window->setProperty(kKeyProperty, key);
  window->setProperty("tunoraColorKeyMask", QVariant());
  if (!key.isValid()) {
    window->clearMask();
    return;
  }
  ColorKeyWatcher::Instance().Schedule(window);
}

void RefreshColorKey(QWidget* window) {
  if (window) ColorKeyWatcher::Instance().Build(window->window());
}

}  // namespace platform::window
