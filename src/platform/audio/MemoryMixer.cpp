/*
 * Serves the mixer calls from one static Layout that tests replace with ConfigureMixer and that
 * every MemoryMixer shares. A line id is the line's index in the layout, and a control id packs
 * line index and control position so Locate can map it back. setDetails stores values in the
 * layout and adds a text entry to the write log; getDetails reads them back per channel.
 * CreateMemoryMixer hands out a new MemoryMixer for each successful open.
 */
#include "platform/audio/MemoryMixer.h"

namespace platform::audio::memory {

namespace {

struct Layout {
  QList<MixerLineSpec> lines;
  bool failOpen = false;
  // One entry per setDetails, kept until ClearMixerWrites; ConfigureMixer leaves it as it is.
  QStringList writes;
};
Layout& layout() {
  static Layout l;
  return l;
}

// Control ids: line index * 16 + control index + 1.
bool Locate(quint32 id, int* line, int* control) {
  // Ids start at 1, so 0 names no control; without this check id - 1 would wrap around.
  if (id == 0) return false;
  *line = int((id - 1) / 16);
  *control = int((id - 1) % 16);
  const auto& lines = layout().lines;
  return *line < lines.size() && *control < lines[*line].controls.size();
}

class MemoryMixer : public MixerDevice {
 public:
  int lineByComponent(quint32 componentType, quint32* lineId) override {
    const auto& lines = layout().lines;
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].componentType == componentType) {
        *lineId = quint32(i);
        return mixerr::NoError;
      }
    return mixerr::InvalLine;
  }
  int controlByType(quint32 lineId, quint32 controlType, MixerControlInfo* control) override {
    const auto& lines = layout().lines;
    if (lineId >= quint32(lines.size())) return mixerr::InvalLine;
    const auto& controls = lines[int(lineId)].controls;
    for (int c = 0; c < controls.size(); ++c)
      if (controls[c].type == controlType) {
        control->id = lineId * 16 + quint32(c) + 1;
        control->type = controlType;
        control->items = 0;
        control->channels = lines[int(lineId)].channels;
        return mixerr::NoError;
      }
    return mixerr::InvalControl;
  }
  int setDetails(quint32 controlId, const std::vector<quint32>& values) override {
    int line = 0, control = 0;
    if (!Locate(controlId, &line, &control)) return mixerr::InvalControl;
    auto& ctl = layout().lines[line].controls[control];
    // The values replace the stored ones as given, of any length, whatever the line's channel
    // count.
    ctl.values = values;
    QStringList numbers;
    for (quint32 v : values) numbers << QString::number(v);
    layout().writes << QStringLiteral("control %1 of line %2 = %3")
                           .arg(QString::number(ctl.type, 16), QString::number(layout().lines[line].componentType, 16),
                                numbers.join(QLatin1Char(',')));
    return mixerr::NoError;
  }
  int getDetails(quint32 controlId, quint32 channels, std::vector<quint32>* values) override {
    int line = 0, control = 0;
    if (!Locate(controlId, &line, &control)) return mixerr::InvalControl;
    const auto& ctl = layout().lines[line].controls[control];
    // A control marked refuseReads answers InvalParam and leaves *values untouched.
    if (ctl.refuseReads) return mixerr::InvalParam;
    // Exactly `channels` values come back; channels past the stored ones read 0, so 2 channels
    // over one stored value give {v, 0}.
    values->assign(channels, 0);
    for (quint32 i = 0; i < channels && i < ctl.values.size(); ++i) (*values)[i] = ctl.values[i];
    return mixerr::NoError;
  }
};

}  // namespace

void ConfigureMixer(const QList<MixerLineSpec>& lines) { layout().lines = lines; }
void FailMixerOpen(bool fail) { layout().failOpen = fail; }

std::vector<quint32> MixerValues(quint32 componentType, quint32 controlType) {
  // Takes the first matching line and its first control of the type, the same pair lineByComponent
  // and controlByType find.
  for (const auto& line : layout().lines)
    if (line.componentType == componentType)
      for (const auto& control : line.controls)
        if (control.type == controlType) return control.values;
  return {};
}

QStringList MixerWrites() { return layout().writes; }
void ClearMixerWrites() { layout().writes.clear(); }

std::unique_ptr<MixerDevice> CreateMemoryMixer(int device, int* result) {
  // Only device 0 exists, and failOpen refuses it too.
  if (layout().failOpen || device != 0) {
    *result = mixerr::BadDeviceId;
    return nullptr;
  }
  *result = mixerr::NoError;
  return std::make_unique<MemoryMixer>();
}

}  // namespace platform::audio::memory
