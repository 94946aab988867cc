#pragma once
// A caption-less button whose face shows a colour of the appearance settings,
// and the colour choice behind it. Colours are the settings' numbers (red in
// the low byte). The colour dialog's black counts as cancelled, as it always
// has in these settings, so pure black cannot be chosen.
#include <QPushButton>
#include <optional>

namespace settings {

class ColourSwatch : public QPushButton {
  Q_OBJECT
 public:
  explicit ColourSwatch(QWidget* parent = nullptr);

  // Red until a colour is loaded.
  void SetColour(qint64 number);
  qint64 Colour() const { return colour_; }

  // Asks for a colour, starting at this swatch's own; nothing when the user
  // cancels or picks black.
  std::optional<qint64> Choose(QWidget* owner);

 private:
  qint64 colour_ = 0x0000FF;
};

}  // namespace settings
