#pragma once
// Capture from an ALSA device, non-blocking: a read waits a bounded time
// (poll) and never hangs when the device stops delivering.
#include <QByteArray>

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
  // Reads what is there now into pending_; false on an unrecoverable error.
  bool drain();
  QByteArray device_;
  snd_pcm_t* pcm_ = nullptr;
  QByteArray pending_;
};

}  // namespace platform::audio
