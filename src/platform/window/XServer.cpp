#include "platform/window/XServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace platform::window {

Display* XServer() {
  if (!qApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

QWidget* ShownModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() && modal->windowHandle() ? modal : nullptr;
}

}  // namespace platform::window
