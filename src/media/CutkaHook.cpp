/*
 * Registers an mConfig listener that stores each reported vocal mode in VocalCut().g_cutka and
 * passes any real channel change on to modKara.
 */
#include "media/CutkaHook.h"

#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "media/modKara.h"

namespace media {

void InstallCutkaHook() {
  mConfig::SetCutkaListener([](int mode, int audioSource) {
    VocalCut().g_cutka = mode;
    if (audioSource != mConfig::kNoAudioSourceChange) modKara::SetAudioSource(audioSource);
  });
}

}  // namespace media
