#pragma once
// Key events as the X server sends them, read before Qt reads them: which
// window a key was typed into, and the key as Qt would give it to a window
// (key, modifiers, text, and the X key code and key symbol as native codes).
#include <QtGlobal>
#include <array>
#include <memory>

class QKeyEvent;

namespace platform::window {

// True for a key press or release among the X events Qt hands a native
// event filter ("xcb_generic_event_t"); `window` is the X window typed into.
bool IsXKey(const void* xcbEvent, quint32& window);
// Such an event, kept whole to be made into a key event later.
using XKey = std::array<unsigned char, 32>;
XKey KeptXKey(const void* xcbEvent);
// Whether a press comes right after a release as a held key's repeat: the
// X server sends both with one time stamp (Qt marks both as repeats).
bool IsRepeat(const XKey& release, const XKey& press);
// The key of such an event, as a key event of the same type and time.
std::unique_ptr<QKeyEvent> KeyEventFromX(const XKey& key, bool autoRepeat);

}  // namespace platform::window
