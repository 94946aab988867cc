#pragma once
// Window tricks the player's screens rely on: colour numbers and twips of the
// classic forms, owned and keep-on-top windows, the colour key (pixels of
// one colour invisible and click-through), dragging a borderless window by
// any spot, and moving or hiding the mouse pointer.
#include <QColor>
#include <QPoint>
#include <QRect>

class QWidget;

namespace platform::window {

// &HFF0000: blue in the classic BGR colour numbers, the key colour of the
// player's floating panels.
inline const QColor kColorKeyBlue{0, 0, 255};

// Colour numbers keep red in the low byte (&HBBGGRR). System colours
// (&H800000nn) come from the application palette.
QColor FromVbColor(qint64 number);
// A colour number as stored (the number a text reads as): an RGB number (0 to
// &HFFFFFF) or a system colour (&H80000000 to &H800000FF, written signed or
// unsigned) is kept, whole; any other number counts as not set, as an empty
// text does (0).
qint64 StoredColourNumber(double number);
qint64 ToVbColor(const QColor& colour);

// 15 twips are one pixel at 96 dpi; other screens scale by their logical dpi.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
QRect TwipsRect(int left, int top, int width, int height);

// An owned window stays above its owner and leaves with it.
void SetTransientFor(QWidget* window, QWidget* owner);
// Keeps a window above the others (or ends that); a hidden window stays hidden.
void SetKeepOnTop(QWidget* window, bool onTop);

// Pixels of the key colour become invisible and let clicks through: the
// window's mask is rebuilt from what it shows whenever it repaints, resizes
// or shows. An invalid colour removes the key.
void SetColorKey(QWidget* window, const QColor& key);
// Rebuilds the mask at once (normally done on the next turn of the event loop).
void RefreshColorKey(QWidget* window);

// Waits, at most ms, until a window just shown holds the input focus. Every
// event is handled meanwhile except the user's keys and clicks, which stay
// queued and then reach that window: keys typed while a window manager hands
// the focus over are not lost to the window below. False when the window did
// not get the focus in time (or went away).
bool WaitForFocus(QWidget* window, int ms);
// The longest WaitForFocus waits for a window manager: far beyond what one
// takes on a machine busy with many more runnable threads than cores, a guard
// against one that never hands the focus over.
inline constexpr int kFocusHandOverMs = 5000;

// Moves a window with the mouse until the button is released: the window
// manager's move where it offers one, else the window follows the pointer.
void StartDrag(QWidget* window);

// Pointer moves in screen coordinates, and hiding it over a window.
void MovePointer(const QPoint& globalPosition);
void HidePointer(QWidget* window, bool hide);

}  // namespace platform::window
