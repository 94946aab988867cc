#pragma once
// Capture from an ALSA device, non-blocking: a read waits a bounded time
// (poll) and never hangs when the device stops delivering, nor when it never
// runs dry (CaptureDrain bounds each read by time and by size).
#include <QByteArray>

#include "platform/audio/CaptureDrain.h"
#include "platform/audio/CaptureSource.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform::audio {

class AlsaCapture : public CaptureSource {
 public:
  explicit AlsaCapture(QByteArray device);
  ~AlsaCapture() override;
  int open(QString* errorText) override;
  bool read(QByteArray* block, int bytes, int waitMs) override;
  void close() override;

 private:
  QByteArray device_;
  snd_pcm_t* pcm_ = nullptr;
  CaptureDrain drain_;
};

}  // namespace platform::audio
