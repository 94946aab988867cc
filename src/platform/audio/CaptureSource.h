#pragma once
// Microphone capture: unsigned 8-bit mono PCM at 8000 samples per second, read
// in blocks. The source is ALSA's default capture device (PipeWire or
// PulseAudio route it on a desktop), or, when TUNORA_AUDIO=memory, a scripted
// in-memory source that tests fill with blocks. TUNORA_CAPTURE_DEVICE names
// another ALSA device.
#include <QByteArray>
#include <QString>
#include <memory>

namespace platform::audio {

class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // 0 when capture runs; otherwise a negative error number and its text.
  virtual int open(QString* errorText) = 0;
  // The next `bytes` bytes captured, waiting at most waitMs for them; false
  // (and nothing in block) when they did not come in time.
  virtual bool read(QByteArray* block, int bytes, int waitMs) = 0;
  // Stops capture and releases the device; safe to call more than once.
  virtual void close() = 0;
};

// The source the environment chooses.
std::unique_ptr<CaptureSource> CreateCaptureSource();
bool UsingMemoryAudio();

}  // namespace platform::audio
