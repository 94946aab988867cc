#include "platform/tweaks/Taskbar.h"

namespace platform::tweaks {

// The full-screen top window covers the panels; another program's panel is
// not ours to hide, and nothing must stay hidden if the player dies.
void HideTaskbar() {}
void ShowTaskbar() {}

}  // namespace platform::tweaks
