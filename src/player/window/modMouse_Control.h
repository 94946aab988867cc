#pragma once
// Parks the mouse pointer: moves it onto the centre of a window by an
// absolute pointer move. The player parks it on its off-screen focus button
// at each song start, after its panels close and when a search hands the
// focus back.
class QWidget;

namespace modMouse_Control {

// The primary screen's size in pixels (unit 0); other units: twips (1),
// inches (2, whole), points (3, in steps of 72).
void GetScreenRes(long& width, long& height, long unit = 0);
// Absolute pointer coordinates 0..65535 (single-precision, halves to even);
// 0 when the screen size is 0.
long PixelXToMickey(long x);
long PixelYToMickey(long y);
// Moves the pointer to a point of the primary screen; beyond the screen it
// stops at the edge.
void M__MouseMove(long x, long y);
// -1 when the pointer moved to the window's centre; 0 when the window is
// missing or its centre lies above or below the screen.
int M__CenterMouseOn(QWidget* window);

}  // namespace modMouse_Control
