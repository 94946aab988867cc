#pragma once
// The taskbar while the player runs. On Linux desktops the player's
// full-screen window, kept on top, covers the panels: there is no other
// window to hide or show, so both calls leave the desktop as it is.
namespace platform::tweaks {

void HideTaskbar();
void ShowTaskbar();

}  // namespace platform::tweaks
