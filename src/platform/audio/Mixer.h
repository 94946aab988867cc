#pragma once
// The system mixer, seen the way the mixer window uses it: open device 0 and
// get a handle; find the first line of a component type; find a control of a
// type on that line; write and read its values (one per channel, raw
// 0..65535). Results are the multimedia error numbers (0 = done).
//
// Backends: ALSA's simple mixer on the default card, or, when
// TUNORA_AUDIO=memory, an in-memory mixer that tests lay out line by line.
#include <QString>
#include <memory>
#include <vector>

namespace platform::audio {

namespace mixerr {
inline constexpr int NoError = 0;
inline constexpr int BadDeviceId = 2;
inline constexpr int InvalHandle = 5;
inline constexpr int InvalParam = 11;
inline constexpr int InvalLine = 1024;
inline constexpr int InvalControl = 1025;
}  // namespace mixerr

// Component types of lines and control types, as the mixer window names them.
namespace mixer {
inline constexpr quint32 DstSpeakers = 4;
inline constexpr quint32 SrcUndefined = 0x1000, SrcDigital = 0x1001, SrcLine = 0x1002, SrcMicrophone = 0x1003,
                         SrcSynthesizer = 0x1004, SrcCompactDisc = 0x1005, SrcTelephone = 0x1006,
                         SrcPcSpeaker = 0x1007, SrcWaveOut = 0x1008;
inline constexpr quint32 Volume = 0x50030001, Bass = 0x50030002, Treble = 0x50030003, Mute = 0x20010002,
                         SignedMeter = 0x10020000;
}  // namespace mixer

struct MixerControlInfo {
  quint32 id = 0;
  quint32 type = 0;
  quint32 items = 0;     // multiple-item count (0 for volumes and switches)
  quint32 channels = 1;  // channels of its line
};

class MixerDevice {
 public:
  virtual ~MixerDevice() = default;
  virtual int lineByComponent(quint32 componentType, quint32* lineId) = 0;
  virtual int controlByType(quint32 lineId, quint32 controlType, MixerControlInfo* control) = 0;
  virtual int setDetails(quint32 controlId, const std::vector<quint32>& values) = 0;
  virtual int getDetails(quint32 controlId, quint32 channels, std::vector<quint32>* values) = 0;
};

// Opens mixer device `device`; on success *handle is a non-zero number that
// stays valid until CloseMixer.
int OpenMixer(int device, long* handle);
int CloseMixer(long handle);
// nullptr for 0 or a closed handle.
MixerDevice* MixerOf(long handle);
// Mixer handles open right now in this process.
int OpenMixerHandles();

}  // namespace platform::audio
