#pragma once
// One press of a key acts once, however long the key is held. The X server
// sends a held key's repeats as release/press pairs carrying one timestamp;
// Qt marks such a press as a repeat only when the matching release is still
// queued when it is handled, so on a busy event loop repeats also arrive as
// plain presses. A key that has acted therefore counts as held until it is
// really released: a release after which the key is seen up, or a press
// that comes later than a repeat could.
class QKeyEvent;

namespace platform::window {

// Whether a press (of a key with a virtual-key code) is a new press of the
// key rather than one of its repeats; a new press marks the key as held.
// Releases are followed on their own, whichever window they reach.
bool NewPress(const QKeyEvent& press);

// Whether the key with this X key code is down at the moment; -1 when that
// cannot be known (no X server).
int KeyIsDown(unsigned int nativeKeyCode);

}  // namespace platform::window
