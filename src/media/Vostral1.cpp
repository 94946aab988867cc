/*
 * Wraps the platform mixer for the mixer window. GetMixerControl resolves one line's control into
 * a MIXERCONTROL record, and the setters pass that record's control id to one shared write helper.
 * Each entry runs its body inside core::Guard. Results are -1 for success and 0 for a refusal or
 * unknown handle, except the volume read, which returns a value or -1.
 */
#include "media/Vostral1.h"

#include <QString>
#include <vector>

#include "core/ErrorGuard.h"
#include "platform/audio/Mixer.h"

namespace Vostral1 {

namespace {

const QString kObject = QStringLiteral("Vostral1");

// Writes one value per channel to the control: -1 when the mixer returns NoError, 0 for an unknown
// handle or any error code.
int WriteChannels(long hmixer, const MIXERCONTROL& mxc, const std::vector<quint32>& values) {
  platform::audio::MixerDevice* mixer = platform::audio::MixerOf(hmixer);
  if (!mixer) return 0;
  return mixer->setDetails(mxc.dwControlID, values) == platform::audio::mixerr::NoError ? -1 : 0;
}

}  // namespace

int GetMixerControl(long hmixer, long componentType, long controlType, MIXERCONTROL& mxc) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("GetMixerControl"), [&] {
    platform::audio::MixerDevice* mixer = platform::audio::MixerOf(hmixer);
    if (!mixer) return;
    quint32 line = 0;
    if (mixer->lineByComponent(quint32(componentType), &line) != platform::audio::mixerr::NoError) return;
    // Set before the control lookup, so a line without the control leaves the record with only its
    // size changed.
    mxc.cbStruct = kControlRecordSize;
    platform::audio::MixerControlInfo info;
    if (mixer->controlByType(line, quint32(controlType), &info) != platform::audio::mixerr::NoError) return;
    mxc.dwControlID = info.id;
    mxc.dwControlType = info.type;
    mxc.fdwControl = info.channels == 1 ? 1u : 0u;  // uniform: one value for every channel
    mxc.cMultipleItems = info.items;
    result = -1;
  });
  return result;
}

int SetVolumeControl(long hmixer, const MIXERCONTROL& mxc, long volume) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("SetVolumeControl"),
              [&] { result = WriteChannels(hmixer, mxc, {quint32(volume)}); });
  return result;
}

int SetPANControl(long hmixer, const MIXERCONTROL& mxc, long left, long right) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("SetPANControl"),
              [&] { result = WriteChannels(hmixer, mxc, {quint32(left), quint32(right)}); });
  return result;
}

int unSetMuteControl(long hmixer, const MIXERCONTROL& mxc, long value) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("unSetMuteControl"),
              [&] { result = WriteChannels(hmixer, mxc, {quint32(value)}); });
  return result;
}

int SetMuteControl(long hmixer, const MIXERCONTROL& mxc, bool& flag) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("SetMuteControl"), [&] {
    (void)flag;
    // The flag is not read; every call writes 8.
    result = WriteChannels(hmixer, mxc, {8u});
  });
  return result;
}

long GetVolumeControlValue(long hmixer, const MIXERCONTROL& mxc) {
  long result = 0;
  core::Guard(kObject, QStringLiteral("GetVolumeControlValue"), [&] {
    platform::audio::MixerDevice* mixer = platform::audio::MixerOf(hmixer);
    std::vector<quint32> values;
    // Asks for one channel and keeps the first value returned.
    if (!mixer || mixer->getDetails(mxc.dwControlID, 1, &values) != platform::audio::mixerr::NoError ||
        values.empty()) {
      // An unknown handle, an error code or an empty reply all give -1.
      result = -1;
      return;
    }
    result = long(values[0]);
  });
  return result;
}

}  // namespace Vostral1
