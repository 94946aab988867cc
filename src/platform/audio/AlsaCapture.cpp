#include "platform/audio/AlsaCapture.h"

#include <QElapsedTimer>
#include <alsa/asoundlib.h>

#include "platform/audio/MemoryCapture.h"

namespace platform::audio {

bool UsingMemoryAudio() { return qEnvironmentVariable("TUNORA_AUDIO") == QLatin1String("memory"); }

std::unique_ptr<CaptureSource> CreateCaptureSource() {
  if (UsingMemoryAudio()) return std::make_unique<MemoryCapture>();
  QByteArray device = qgetenv("TUNORA_CAPTURE_DEVICE");
  if (device.isEmpty()) device = "default";
  return std::make_unique<AlsaCapture>(device);
}

AlsaCapture::AlsaCapture(QByteArray device) : device_(std::move(device)) {}

AlsaCapture::~AlsaCapture() { close(); }

int AlsaCapture::open(QString* errorText) {
  close();
  int rc = snd_pcm_open(&pcm_, device_.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (rc >= 0) rc = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, 8000, 1, 500000);
  if (rc >= 0) rc = snd_pcm_start(pcm_);
  if (rc < 0) {
    if (errorText) *errorText = QString::fromLocal8Bit(snd_strerror(rc));
    close();
    return rc;
  }
  return 0;
}

bool AlsaCapture::drain() {
  char chunk[4096];
  while (true) {
    const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, chunk, sizeof chunk);
    if (got > 0) {
      pending_.append(chunk, int(got));
      continue;
    }
    if (got == -EAGAIN || got == 0) return true;
    // Overrun or suspend: start again; what was lost is lost.
    if (snd_pcm_recover(pcm_, int(got), 1) < 0) return false;
    snd_pcm_start(pcm_);
  }
}

bool AlsaCapture::read(QByteArray* block, int bytes, int waitMs) {
  block->clear();
  if (!pcm_ || bytes <= 0) return false;
  QElapsedTimer clock;
  clock.start();
  while (true) {
    if (!drain()) return false;
    if (pending_.size() >= bytes) break;
    const qint64 left = waitMs - clock.elapsed();
    if (left <= 0) return false;
    snd_pcm_wait(pcm_, int(left));
  }
  // The oldest block since the last reading is measured; the rest is stale by
  // the next one and is dropped.
  *block = pending_.left(bytes);
  pending_.clear();
  return true;
}

void AlsaCapture::close() {
  if (pcm_) {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
  pending_.clear();
}

}  // namespace platform::audio
