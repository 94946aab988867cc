/*
 * Converts between screen pixels and absolute pointer coordinates (0 to 65535) of the primary
 * screen, and moves the pointer with them. Each conversion reads the screen size afresh through
 * GetScreenRes. M__MouseMove turns pixels into those coordinates and back, so the pointer lands
 * where an absolute move would put it. Points beyond the screen stop at its edge.
 */
#include "player/window/modMouse_Control.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "core/ErrorGuard.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"

namespace modMouse_Control {

namespace {
// Twips per pixel at the fixed scale the unit conversions assume.
constexpr long kTwipsPerPixel = 15;

// Scales a pixel to 0..65535 in single precision, e.g. x = 0 gives 0 on any screen; a zero size
// raises error 11 before dividing.
long MickeyOf(long pixel, long size) {
  if (size == 0) platform::Raise(11, QStringLiteral("Division by zero"));
  const float ratio = 65535.0f / static_cast<float>(size);
  return platform::basic::CLng(static_cast<double>(ratio * static_cast<float>(pixel)));
}
}  // namespace

void GetScreenRes(long& width, long& height, long unit) {
  core::Guard("modMouse_Control", "GetScreenRes", [&] {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) platform::Raise(platform::err::ObjectVariableNotSet);
    width = screen->geometry().width();
    height = screen->geometry().height();
    // Units 2 and 3 both start from twips. With integer division 1920 px gives 28800 twips, 20
    // inches, and 20 * 72 = 1440 points.
    if (unit == 0) return;
    width *= kTwipsPerPixel;
    height *= kTwipsPerPixel;
    if (unit == 2) {
      width /= 1440;
      height /= 1440;
    } else if (unit == 3) {
      width = width / 1440 * 72;
      height = height / 1440 * 72;
    }
  });
}

long PixelXToMickey(long x) {
  // Stays 0 unless the body completes, as with a zero screen width.
  long result = 0;
  core::Guard("modMouse_Control", "PixelXToMickey", [&] {
    long width = 0, height = 0;
    GetScreenRes(width, height);
    result = MickeyOf(x, width);
  });
  return result;
}

long PixelYToMickey(long y) {
  long result = 0;
  core::Guard("modMouse_Control", "PixelYToMickey", [&] {
    long width = 0, height = 0;
    GetScreenRes(width, height);
    result = MickeyOf(y, height);
  });
  return result;
}

void M__MouseMove(long x, long y) {
  core::Guard("modMouse_Control", "M__MouseMove", [&] {
    long width = 0, height = 0;
    GetScreenRes(width, height);
    // Pixels are scaled to 0..65535 and back to pixels, so the result matches an absolute move
    // rather than the input itself.
    const long mx = PixelXToMickey(x), my = PixelYToMickey(y);
    // The system ends absolute moves beyond 65535 at the screen's edge.
    const auto toPixel = [](long mickey, long size) {
      // Clamping makes points beyond the screen stop at its edge. For size 1920, mickey 65535
      // gives lround(1920) = 1920, which min lowers to the last pixel, 1919.
      const long clamped = std::clamp(mickey, 0L, 65535L);
      return std::min(size - 1, static_cast<long>(std::lround(clamped * static_cast<double>(size) / 65535.0)));
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    // Coordinates are relative to the primary screen's top-left, which need not be (0, 0) on a
    // multi-screen desktop.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    QCursor::setPos(origin + QPoint(static_cast<int>(toPixel(mx, width)), static_cast<int>(toPixel(my, height))));
  });
}

int M__CenterMouseOn(QWidget* window) {
  int result = 0;
  core::Guard("modMouse_Control", "M__CenterMouseOn", [&] {
    long width = 0, height = 0;
    GetScreenRes(width, height);
    if (!window) return;
    // The window's rectangle in screen coordinates, right and bottom exclusive.
    const QPoint topLeft = window->mapToGlobal(QPoint(0, 0));
    const double left = topLeft.x(), top = topLeft.y();
    const double right = left + window->width(), bottom = top + window->height();
    // Left 100 and width 200 give cx = 100 + 100 = 200.
    const long cx = platform::basic::CLng((right - left) / 2 + left);
    const long cy = platform::basic::CLng((bottom - top) / 2 + top);
    // Only the vertical centre is checked against the screen; a horizontal centre off the screen
    // is stopped at its edge by M__MouseMove.
    if (cy < 0 || cy > height) return;
    M__MouseMove(cx, cy);
    result = -1;
  });
  return result;
}

}  // namespace modMouse_Control
