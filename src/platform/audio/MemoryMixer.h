#pragma once
// The in-memory mixer of tests (TUNORA_AUDIO=memory): lines with their
// controls and values, laid out by the test, and a log of every write.
#include <QList>
#include <QStringList>

#include "platform/audio/Mixer.h"

namespace platform::audio::memory {

struct MixerControlSpec {
  quint32 type = mixer::Volume;
  std::vector<quint32> values;  // one per channel
  bool refuseReads = false;
};
struct MixerLineSpec {
  quint32 componentType = mixer::DstSpeakers;
  quint32 channels = 2;
  QList<MixerControlSpec> controls;
};

// Replaces the layout; an empty list is a mixer without lines.
void ConfigureMixer(const QList<MixerLineSpec>& lines);
// Opens fail while set (no mixer device).
void FailMixerOpen(bool fail);
// Values of a control, empty when the line or control does not exist.
std::vector<quint32> MixerValues(quint32 componentType, quint32 controlType);
// "control <type hex> of line <component hex> = v1,v2", one line per write.
QStringList MixerWrites();
void ClearMixerWrites();

std::unique_ptr<MixerDevice> CreateMemoryMixer(int device, int* result);

}  // namespace platform::audio::memory
