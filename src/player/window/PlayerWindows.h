#pragma once
// Bringing the player's windows up and down as one: shown by the start-up and
// by the exit menu's enter item, unloaded by the player window's quit and by
// the exit menu's end item, always in the same order.
namespace player {

// Loads and shows the player window full screen, loads the hidden microphone
// monitor and shows the control bar owned by the player window.
void ShowPlayerWindows();

// Unloads, in this order: the microphone monitor, the control bar, the
// type-ahead overlay, the queue panel, the hit panel, the mixer window and
// the player window. A window that is not loaded is skipped (never loaded
// first).
void UnloadPlayerWindows();

// Ends the player from wherever it stands, as its own exit does, when the
// desktop ends it: the player window's quit steps when it is up (without
// the exit menu), then the exit menu's end item.
void EndPlayer();

}  // namespace player
