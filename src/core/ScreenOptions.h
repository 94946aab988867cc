#pragma once
// The exit menu's screen options, applied when the player starts and when it
// is re-entered, and undone when it quits (section "menuscreen", any value
// whose number is not 0 means on):
//   sound        the Windows sound folder of the home drive renamed out of the way
//   taskbar      the taskbar hidden (the full-screen player covers the panels)
//   screensaver  the screen saver held off (StopStartScreenSaver(0))
// Nothing changed outlives the process: the screen saver request ends with it.
namespace core {

// Applies the options in that order; the first failure ends the run, and is
// logged under "modMain", "ApplyMenuScreenOptions".
void ApplyMenuScreenOptions();
// The same steps, raising the first failure to the caller (which logs it
// under its own name).
void ApplyMenuScreenOptionsOrRaise();
// What the player's quit undoes, raising the first failure: the sound folder
// comes back when it was renamed, the taskbar shows, the screen saver may
// start again (whatever the options say).
void UndoMenuScreenOptionsOrRaise();

// -1 lets the screen saver start, 0 holds it off, other values do nothing.
// A failure is logged under "modMain", "StopStartScreenSaver".
void StopStartScreenSaver(int flag);

}  // namespace core
