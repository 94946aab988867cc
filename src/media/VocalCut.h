#pragma once
// The vocal-cut state shared by the control bar, the player window and the
// microphone monitor Form1. It exists before Form1 is loaded and outlives it:
//   - g_cutka: vocal mode, 0 automatic, 1 left (music only), 2 right (guide
//     vocal), 3 stereo; set by the vocal-mode setting and F1..F4;
//   - Sound1: singing count in 200 ms ticks; Sound2: only ever set to 0;
//   - the three control-bar values the monitor reads on every tick: the
//     captions of lblCutKara (threshold step) and lblOpenKara (hold step) and
//     the value of sldTime (percent of the song played).
// The control bar writes its captions and slider value here whenever they
// change; the monitor reads them afresh on every tick.
#include <QString>

namespace media {

struct VocalCutState {
  int g_cutka = 0;
  long Sound1 = 0;
  long Sound2 = 0;
  QString lblCutKara;   // caption of the threshold label
  QString lblOpenKara;  // caption of the hold label
  int sldTime = 0;      // position slider value, 0..100
};

// The one state of the process.
VocalCutState& VocalCut();

}  // namespace media
