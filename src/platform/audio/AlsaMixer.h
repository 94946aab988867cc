#pragma once
// The system mixer over ALSA's simple mixer elements of the default card.
// Each component type is the first element found among the usual names
// (speakers "Master", wave-out "PCM", microphone "Mic"...); bass and treble
// are the tone-control elements. Volumes scale linearly between 0..65535 and
// the element's range; the mute control is the element's switch (a non-zero
// value mutes).
#include <QByteArray>
#include <QHash>

#include "platform/audio/Mixer.h"

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace platform::audio {

class AlsaMixer : public MixerDevice {
 public:
  ~AlsaMixer() override;
  // nullptr with the error in *result when no mixer can be opened.
  static std::unique_ptr<AlsaMixer> Open(int device, int* result);

  int lineByComponent(quint32 componentType, quint32* lineId) override;
  int controlByType(quint32 lineId, quint32 controlType, MixerControlInfo* control) override;
  int setDetails(quint32 controlId, const std::vector<quint32>& values) override;
  int getDetails(quint32 controlId, quint32 channels, std::vector<quint32>* values) override;

 private:
  AlsaMixer() = default;
  snd_mixer_elem_t* element(const QList<QByteArray>& names) const;
  snd_mixer_t* mixer_ = nullptr;
  struct Control {
    snd_mixer_elem_t* elem = nullptr;
    quint32 type = 0;
    quint32 channels = 1;
    bool capture = false;
  };
  QHash<quint32, Control> controls_;  // by control id
  quint32 nextId_ = 1;
};

}  // namespace platform::audio
