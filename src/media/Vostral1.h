#pragma once
// Access to the system mixer for the mixer window: find one control of one
// mixer line, write a one- or two-channel value into it, read a one-channel
// value back. The caller opens the mixer and passes its handle. Truth results
// are -1 / 0; a refusal by the mixer is the result, never an error.
#include <QtGlobal>

namespace Vostral1 {

// The control record the window keeps per line; filled by GetMixerControl.
struct MIXERCONTROL {
  quint32 cbStruct = 0;
  quint32 dwControlID = 0;
  quint32 dwControlType = 0;
  quint32 fdwControl = 0;
  quint32 cMultipleItems = 0;
  bool operator==(const MIXERCONTROL&) const = default;
};
inline constexpr quint32 kControlRecordSize = 148;

// -1 when the first line of the component type has a control of that type;
// the record is filled then. When the line exists without such a control only
// the record's size field is set (148); when the line is missing the record is
// left as it was.
int GetMixerControl(long hmixer, long componentType, long controlType, MIXERCONTROL& mxc);
int SetVolumeControl(long hmixer, const MIXERCONTROL& mxc, long volume);
int SetPANControl(long hmixer, const MIXERCONTROL& mxc, long left, long right);
int unSetMuteControl(long hmixer, const MIXERCONTROL& mxc, long value);
// Writes the fixed value 8, whatever the flag holds.
int SetMuteControl(long hmixer, const MIXERCONTROL& mxc, bool& flag);
// The control's one-channel value, -1 when the mixer refused.
long GetVolumeControlValue(long hmixer, const MIXERCONTROL& mxc);

}  // namespace Vostral1
