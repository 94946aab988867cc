#pragma once
// Key events as the X server sends them, read before Qt reads them: which
// window a key was typed into, and the key as Qt would give it to a window
// (key, modifiers, text, and the X key code and key symbol as native codes).
#include <QtGlobal>
#include <memory>

class QKeyEvent;

namespace platform::window {

// True for a key press or release among the X events Qt hands a native
// event filter ("xcb_generic_event_t"); `window` is the X window typed into.
bool IsXKey(const void* xcbEvent, quint32& window);
// Addresses such an event to another X window, for Qt to read it as typed there.
void RetargetXKey(void* xcbEvent, quint32 window);
// The key of such an event, as a key event of the same type and time.
std::unique_ptr<QKeyEvent> KeyEventFromX(const void* xcbEvent);

}  // namespace platform::window
