/*
 * Maps mixer component and control types onto ALSA simple elements found by name on one card, and
 * keeps a table of the controls handed out. Open attaches to "default" for device 0 and "hw:N"
 * otherwise; lineByComponent returns the component type itself as the line id once a volume or
 * mute element exists for it. controlByType resolves an element against that id and records it
 * under a fresh id, which setDetails and getDetails look up. Values convert linearly between
 * 0..65535 and each element's own range.
 */
#include "platform/audio/AlsaMixer.h"

#include <alsa/asoundlib.h>
#include <cmath>

namespace platform::audio {

namespace {

// Names are tried in order, the first existing one wins; only speakers tell bass and treble apart,
// every other component gives the same names for any control type, and an unknown one gives none,
// so no element is found.
QList<QByteArray> NamesOf(quint32 componentType, quint32 controlType) {
  if (componentType == mixer::DstSpeakers) {
    if (controlType == mixer::Bass) return {"Tone Control - Bass", "Bass"};
    if (controlType == mixer::Treble) return {"Tone Control - Treble", "Treble"};
    return {"Master", "Speaker", "Headphone"};
  }
  switch (componentType) {
    case mixer::SrcWaveOut: return {"PCM", "Wave"};
    case mixer::SrcMicrophone: return {"Mic", "Capture", "Internal Mic"};
    case mixer::SrcCompactDisc: return {"CD"};
    case mixer::SrcUndefined: return {"Aux"};
    case mixer::SrcTelephone: return {"Phone"};
    case mixer::SrcSynthesizer: return {"Synth", "MIDI"};
    case mixer::SrcPcSpeaker: return {"PC Speaker", "Beep"};
    case mixer::SrcDigital: return {"IEC958", "Digital"};
    case mixer::SrcLine: return {"Line"};
    default: return {};
  }
}

// Clamps to 65535, then maps linearly with rounding: raw 32768 on a range 0..31 gives
// 32768*31/65535 = 15.50, rounded to 16.
long Scale(quint32 raw, long min, long max) {
  return min + std::lround(double(std::min<quint32>(raw, 65535)) * double(max - min) / 65535.0);
}

// An empty or inverted range gives 0 rather than dividing by zero; value 16 on 0..31 gives
// 16*65535/31 = 33824.5, rounded to 33825.
quint32 Unscale(long value, long min, long max) {
  if (max <= min) return 0;
  return quint32(std::lround(double(value - min) * 65535.0 / double(max - min)));
}

}  // namespace

AlsaMixer::~AlsaMixer() {
  if (mixer_) snd_mixer_close(mixer_);
}

// On any failed step the half-opened mixer is released by the destructor as m goes out of scope.
std::unique_ptr<AlsaMixer> AlsaMixer::Open(int device, int* result) {
  std::unique_ptr<AlsaMixer> m(new AlsaMixer());
  const QByteArray card = device == 0 ? QByteArray("default") : "hw:" + QByteArray::number(device);
  int rc = snd_mixer_open(&m->mixer_, 0);
  if (rc >= 0) rc = snd_mixer_attach(m->mixer_, card.constData());
  if (rc >= 0) rc = snd_mixer_selem_register(m->mixer_, nullptr, nullptr);
  if (rc >= 0) rc = snd_mixer_load(m->mixer_);
  if (rc < 0) {
    *result = mixerr::BadDeviceId;
    return nullptr;
  }
  *result = mixerr::NoError;
  return m;
}

// Only index 0 of each name is looked for.
snd_mixer_elem_t* AlsaMixer::element(const QList<QByteArray>& names) const {
  for (const QByteArray& name : names) {
    snd_mixer_selem_id_t* sid = nullptr;
    snd_mixer_selem_id_alloca(&sid);
    snd_mixer_selem_id_set_index(sid, 0);
    snd_mixer_selem_id_set_name(sid, name.constData());
    if (snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer_, sid)) return elem;
  }
  return nullptr;
}

int AlsaMixer::lineByComponent(quint32 componentType, quint32* lineId) {
  if (!element(NamesOf(componentType, mixer::Volume)) && !element(NamesOf(componentType, mixer::Mute)))
    return mixerr::InvalLine;
  *lineId = componentType;
  return mixerr::NoError;
}

int AlsaMixer::controlByType(quint32 lineId, quint32 controlType, MixerControlInfo* control) {
  snd_mixer_elem_t* elem = element(NamesOf(lineId, controlType));
  if (!elem) return mixerr::InvalControl;
  Control c;
  c.elem = elem;
  c.type = controlType;
  // The playback switch is preferred; a capture-only element (a microphone) falls back to its
  // capture switch.
  if (controlType == mixer::Mute) {
    if (snd_mixer_selem_has_playback_switch(elem)) c.capture = false;
    else if (snd_mixer_selem_has_capture_switch(elem)) c.capture = true;
    else return mixerr::InvalControl;
  } else if (controlType == mixer::Volume || controlType == mixer::Bass || controlType == mixer::Treble) {
    if (snd_mixer_selem_has_playback_volume(elem)) c.capture = false;
    else if (snd_mixer_selem_has_capture_volume(elem)) c.capture = true;
    else return mixerr::InvalControl;
  } else {
    return mixerr::InvalControl;
  }
  // Only front left and right are ever addressed, so a control has one or two channels.
  c.channels = (c.capture ? snd_mixer_selem_is_capture_mono(elem) : snd_mixer_selem_is_playback_mono(elem)) ? 1 : 2;
  // Ids start at 1 and grow on each call, even for an element already handed out; entries are
  // never removed.
  const quint32 id = nextId_++;
  controls_.insert(id, c);
  control->id = id;
  control->type = controlType;
  control->items = 0;
  control->channels = c.channels;
  return mixerr::NoError;
}

int AlsaMixer::setDetails(quint32 controlId, const std::vector<quint32>& values) {
  auto found = controls_.find(controlId);
  if (found == controls_.end() || values.empty()) return mixerr::InvalControl;
  const Control& c = found.value();
  if (c.type == mixer::Mute) {
    // A non-zero value means muted, so the ALSA switch is set off.
    const int on = values[0] != 0 ? 0 : 1;  // the switch is "sound on"
    const int rc = c.capture ? snd_mixer_selem_set_capture_switch_all(c.elem, on)
                             : snd_mixer_selem_set_playback_switch_all(c.elem, on);
    return rc < 0 ? mixerr::InvalParam : mixerr::NoError;
  }
  long min = 0, max = 0;
  if (c.capture) snd_mixer_selem_get_capture_volume_range(c.elem, &min, &max);
  else snd_mixer_selem_get_playback_volume_range(c.elem, &min, &max);
  int rc = 0;
  // A single value sets every channel; otherwise the first two go to front left and right,
  // stopping at the first error.
  if (values.size() == 1) {
    rc = c.capture ? snd_mixer_selem_set_capture_volume_all(c.elem, Scale(values[0], min, max))
                   : snd_mixer_selem_set_playback_volume_all(c.elem, Scale(values[0], min, max));
  } else {
    const snd_mixer_selem_channel_id_t channels[] = {SND_MIXER_SCHN_FRONT_LEFT, SND_MIXER_SCHN_FRONT_RIGHT};
    for (int i = 0; i < 2 && rc >= 0; ++i)
      rc = c.capture ? snd_mixer_selem_set_capture_volume(c.elem, channels[i], Scale(values[i], min, max))
                     : snd_mixer_selem_set_playback_volume(c.elem, channels[i], Scale(values[i], min, max));
  }
  return rc < 0 ? mixerr::InvalParam : mixerr::NoError;
}

int AlsaMixer::getDetails(quint32 controlId, quint32 channels, std::vector<quint32>* values) {
  auto found = controls_.find(controlId);
  if (found == controls_.end()) return mixerr::InvalControl;
  const Control& c = found.value();
  // At least one slot is returned even for zero channels; past the second, slots stay 0.
  values->assign(std::max<quint32>(channels, 1), 0);
  const snd_mixer_selem_channel_id_t ids[] = {SND_MIXER_SCHN_FRONT_LEFT, SND_MIXER_SCHN_FRONT_RIGHT};
  for (quint32 i = 0; i < values->size() && i < 2; ++i) {
    if (c.type == mixer::Mute) {
      int on = 1;
      const int rc = c.capture ? snd_mixer_selem_get_capture_switch(c.elem, ids[i], &on)
                               : snd_mixer_selem_get_playback_switch(c.elem, ids[i], &on);
      if (rc < 0) return mixerr::InvalParam;
      (*values)[i] = on ? 0 : 1;
      continue;
    }
    long min = 0, max = 0, value = 0;
    if (c.capture) snd_mixer_selem_get_capture_volume_range(c.elem, &min, &max);
    else snd_mixer_selem_get_playback_volume_range(c.elem, &min, &max);
    const int rc = c.capture ? snd_mixer_selem_get_capture_volume(c.elem, ids[i], &value)
                             : snd_mixer_selem_get_playback_volume(c.elem, ids[i], &value);
    if (rc < 0) return mixerr::InvalParam;
    (*values)[i] = Unscale(value, min, max);
  }
  return mixerr::NoError;
}

}  // namespace platform::audio
