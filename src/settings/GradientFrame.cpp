/*
 * Builds a bordered panel and, when a caption is given, a gradient caption strip laid over the
 * panel's top edge.
 */
#include "settings/GradientFrame.h"

#include <QFrame>
#include <QLabel>

#include "platform/window/Window.h"

namespace settings {

QFrame* MakeGradientFrame(QWidget* parent, const QString& caption, const QRect& rect) {
  auto* frame = new QFrame(parent);
  // The style sheet selects this object name, so the border and background stay off the child
  // controls.
  frame->setObjectName(QStringLiteral("gradientFrame"));
  frame->setGeometry(rect);
  frame->setStyleSheet(QStringLiteral("#gradientFrame { border: 1px solid #8080a0; background: #f4f4f8; }"));
  if (!caption.isEmpty()) {
    auto* strip = new QLabel(QStringLiteral(" ") + caption, frame);
    strip->setObjectName(QStringLiteral("gradientFrameCaption"));
    // Inset 1 px on each side so the border stays visible; the strip is 255 twips tall.
    strip->setGeometry(1, 1, rect.width() - 2, platform::window::TwipsToPixels(255));
    strip->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #2050a0, stop:1 #a0c0f0); }"));
  }
  return frame;
}

}  // namespace settings
