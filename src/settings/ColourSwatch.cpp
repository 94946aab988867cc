/*
 * A push button painted in a stored colour number; Choose opens the colour dialog from that colour
 * and gives back the picked number.
 */
#include "settings/ColourSwatch.h"

#include "platform/ui/Ui.h"
#include "platform/window/Window.h"

namespace settings {

// Starts red (0x0000FF, red in the low byte) and paints the face at once.
ColourSwatch::ColourSwatch(QWidget* parent) : QPushButton(parent) { SetColour(0x0000FF); }

void ColourSwatch::SetColour(qint64 number) {
  colour_ = number;
  // The face is repainted through a style sheet; the number is converted to a QColor only for
  // painting.
  setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #404040; }")
                    .arg(platform::window::FromVbColor(number).name()));
}

std::optional<qint64> ColourSwatch::Choose(QWidget* owner) {
  const std::optional<QColor> chosen = platform::ui::ChooseColor(platform::window::FromVbColor(colour_), owner);
  if (!chosen) return std::nullopt;
  const qint64 number = platform::window::ToVbColor(*chosen);
  // A picked black converts to 0 and is reported as a cancel.
  if (number == 0) return std::nullopt;
  return number;
}

}  // namespace settings
