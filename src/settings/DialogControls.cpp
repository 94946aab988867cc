/*
 * Creates named child controls whose positions are given in twips, except the push button, whose
 * rectangle is used as given.
 */
#include "settings/DialogControls.h"

#include <QLabel>
#include <QPushButton>

#include "platform/window/Window.h"
#include "settings/ColourSwatch.h"

namespace settings {

using platform::window::TwipsRect;

QLabel* CaptionAt(QWidget* frame, const QString& text, int left, int top, int widthTwips) {
  auto* label = new QLabel(text, frame);
  // Caption labels are always 240 twips tall; only the width varies.
  label->setGeometry(TwipsRect(left, top, widthTwips, 240));
  return label;
}

ColourSwatch* SwatchAt(QWidget* frame, const char* name, int left, int top) {
  auto* swatch = new ColourSwatch(frame);
  swatch->setObjectName(QString::fromLatin1(name));
  // Every swatch has the same 750 by 240 twips size, so only its position varies.
  swatch->setGeometry(TwipsRect(left, top, 750, 240));
  return swatch;
}

QPushButton* ButtonAt(QWidget* parent, const char* name, const QString& caption, const QRect& rect) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  // The rectangle gets no twips conversion, so the caller supplies it in the parent's own units.
  button->setGeometry(rect);
  return button;
}

}  // namespace settings
