#include "platform/window/XServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace platform::window {

Display* XServer() {
  if (!qApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

namespace {

QWindow* ShownModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() ? modal->windowHandle() : nullptr;
}

bool Shown(const QWindow* window) { return window && window->isVisible(); }

}  // namespace

bool BlockedByModal(const QWindow* window) {
  const QWindow* modal = ShownModalWindow();
  // The modal window's own windows (inside it, or owned by it) are not blocked.
  for (const QWindow* w = window; modal && w; w = w->transientParent() ? w->transientParent() : w->parent()) {
    if (w == modal) return false;
  }
  return modal != nullptr;
}

QWindow* KeyReceiver(QWindow* meant) {
  if (BlockedByModal(meant)) return ShownModalWindow();
  if (Shown(meant)) return meant;
  QWindow* focus = QGuiApplication::focusWindow();
  return Shown(focus) ? focus : nullptr;
}

bool GiveKey(const QKeyEvent& key, QWindow* meant) {
  QWindow* to = KeyReceiver(meant);
  if (!to) return false;
  std::unique_ptr<QKeyEvent> copy(key.clone());
  QCoreApplication::sendEvent(to, copy.get());
  return true;
}

}  // namespace platform::window
