#pragma once
// The player's suspend flag: -1 while the exit menu is up, 0 while the player
// runs. While it is -1 the player window's timers and its song start do
// nothing, and the player's windows give the focus back to the player window
// only while it is 0.
namespace player {

inline int MenuActive = 0;

}  // namespace player
