/*
 * Builds a hidden, black native child window, and calls beforeDestroy from the destructor while
 * that window still exists.
 */
#include "platform/mci/VideoSurface.h"

#include <QPalette>

namespace platform::mci {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mciVideoSurface"));
  setAttribute(Qt::WA_NativeWindow);
  // Only this widget gets a native window; its ancestors stay non-native.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  hide();
}

VideoSurface::~VideoSurface() {
  if (beforeDestroy) beforeDestroy();
}

qint64 VideoSurface::nativeId() { return qint64(winId()); }

}  // namespace platform::mci
