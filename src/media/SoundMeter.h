#pragma once
// Microphone capture and peak level: 8-bit unsigned mono PCM at 8000 samples
// per second, read in buffers of BufferSize bytes (100 ms at 800). The source
// is the system's default capture device, or the scripted in-memory source
// when TUNORA_AUDIO=memory.
//
// A reading never hangs the player: it waits for a buffer a bounded time and
// reports level 0 when none comes.
namespace SoundMeter {

// Size in bytes of each capture buffer; at most 5001.
extern long BufferSize;

// -1 when the capture device opened and capture runs, else 0 (the failure is
// logged under "SoundMeter", "StartInput" as "9999 '  <device text>").
int StartInput();
// Stops capturing and releases device and buffers; safe when nothing is open.
void StopInput();
// Peak magnitude |sample - 128| of the next buffer, 0..128; 0 without capture
// or when no buffer arrives in time.
int GetPeakLevel();

}  // namespace SoundMeter
