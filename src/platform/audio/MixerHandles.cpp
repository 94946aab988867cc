/*
 * Keeps the open mixer handles in one static table: OpenMixer picks the memory or ALSA backend and
 * stores the device under a new handle, which MixerOf looks up and CloseMixer removes.
 */
#include <QHash>

#include "platform/audio/AlsaMixer.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/MemoryMixer.h"
#include "platform/audio/Mixer.h"

namespace platform::audio {

namespace {
struct Handles {
  // Handles start at 0x2000 and only grow, so none is 0 and a closed one is not handed out again.
  long next = 0x2000;
  QHash<long, std::shared_ptr<MixerDevice>> open;
};
Handles& handles() {
  static Handles h;
  return h;
}
}  // namespace

int OpenMixer(int device, long* handle) {
  *handle = 0;
  int result = mixerr::NoError;
  std::shared_ptr<MixerDevice> mixer;
  if (UsingMemoryAudio()) mixer = memory::CreateMemoryMixer(device, &result);
  else mixer = AlsaMixer::Open(device, &result);
  // A backend giving no device yet reporting success still yields BadDeviceId.
  if (!mixer) return result == mixerr::NoError ? mixerr::BadDeviceId : result;
  *handle = handles().next++;
  handles().open.insert(*handle, std::move(mixer));
  return mixerr::NoError;
}

int CloseMixer(long handle) { return handles().open.remove(handle) ? mixerr::NoError : mixerr::InvalHandle; }

MixerDevice* MixerOf(long handle) { return handles().open.value(handle).get(); }

int OpenMixerHandles() { return int(handles().open.size()); }

}  // namespace platform::audio
