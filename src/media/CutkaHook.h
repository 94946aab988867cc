#pragma once
// Connects the vocal-mode setting getter mConfig::cutka() to the media side:
// the mode it reads becomes the monitor's g_cutka and its channel choice goes
// to modKara::SetAudioSource. The player installs it once at start-up.
namespace media {
void InstallCutkaHook();
}
