// Colour numbers and twips of the classic forms.
#include <QApplication>
#include <QPalette>
#include <QScreen>

#include "platform/window/Window.h"

namespace platform::window {

namespace {

// System colour indexes of the classic palette that the forms use.
QColor SystemColour(int index) {
  // The palette is read on every call, so a palette change shows in the next conversion.
  const QPalette p = QApplication::palette();
  switch (index) {
    case 5: return p.color(QPalette::Base);            // window background
    case 8: return p.color(QPalette::Text);            // window text
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);         // button face
    case 16: return p.color(QPalette::Mid);            // button shadow
    case 17: return p.color(QPalette::PlaceholderText);  // grey text
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);          // button highlight
    case 24: return p.color(QPalette::ToolTipBase);
    // Any index not listed (0, 99...) gets the window colour.
    default: return p.color(QPalette::Window);
  }
}

double PixelsPerTwip() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen 96 dpi is assumed: 15 twips per pixel.
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  // 1440 twips make an inch: at 96 dpi a twip is 96/1440 ≈ 0.0667 pixels.
  return dpi / 1440.0;
}

}  // namespace

QColor FromVbColor(qint64 number) {
  // Only the low 32 bits count, so the signed form of a system colour works too: -2147483643
  // becomes 0x80000005, system colour 5.
  const quint32 value = static_cast<quint32>(number);
  // Only the low byte picks the system colour; bits 8 to 30 are ignored.
  if (value & 0x80000000u) return SystemColour(int(value & 0xFF));
  // The top byte of an RGB number is ignored: &HFF (255) gives pure red.
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 StoredColourNumber(double number) {
  constexpr double kSystemFirst = 2147483648.0;  // &H80000000
  constexpr double kSystemLast = kSystemFirst + 0xFF;
  // Upper bounds are exclusive: 16777215 (&HFFFFFF) is kept, 16777216 becomes 0.
  const bool rgb = number >= 0 && number < double(0x1000000);
  const bool system = (number >= kSystemFirst && number < kSystemLast + 1) ||
                      (number >= -kSystemFirst && number < -kSystemFirst + 0x100);
  // A fractional number in range is cut toward zero by the cast: 255.7 is stored as 255.
  return rgb || system ? static_cast<qint64>(number) : 0;
}

qint64 ToVbColor(const QColor& colour) {
  // Alpha is dropped; for an RGB number this undoes FromVbColor.
  return qint64(colour.red()) | (qint64(colour.green()) << 8) | (qint64(colour.blue()) << 16);
}

// At 144 dpi, 15 twips are 1.5 pixels, rounded to 2.
int TwipsToPixels(int twips) { return qRound(twips * PixelsPerTwip()); }

// Rounding makes the round trip lossy: at 96 dpi 7 twips become 0 pixels, and 0 pixels give back 0
// twips.
int PixelsToTwips(int pixels) { return qRound(pixels / PixelsPerTwip()); }

QRect TwipsRect(int left, int top, int width, int height) {
  // Each value is rounded by itself, so right = left + width in twips can land a pixel off the
  // QRect's right edge.
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace platform::window
