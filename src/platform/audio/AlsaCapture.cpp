/*
 * Chooses the capture source from the environment and drives an ALSA capture handle opened
 * non-blocking as unsigned 8-bit mono at 8000 Hz. read hands CaptureDrain a chunk reader and a
 * poll wait over that handle; close releases the handle and empties the drain's pending bytes, so
 * a later open starts without stale data.
 */
#include "platform/audio/AlsaCapture.h"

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
  // One channel at 8000 Hz, resampling allowed, half a second of latency (microseconds).
  if (rc >= 0) rc = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, 8000, 1, 500000);
  if (rc >= 0) rc = snd_pcm_start(pcm_);
  if (rc < 0) {
    if (errorText) *errorText = QString::fromLocal8Bit(snd_strerror(rc));
    // Leaves pcm_ null, so later reads return false until open succeeds.
    close();
    return rc;
  }
  return 0;
}

bool AlsaCapture::read(QByteArray* block, int bytes, int waitMs) {
  block->clear();
  if (!pcm_ || bytes <= 0) return false;
  const auto readChunk = [this](char* buf, long size) -> long {
    const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, buf, snd_pcm_uframes_t(size));  // one byte a frame
    if (got > 0) return long(got);
    if (got == -EAGAIN || got == 0) return 0;
    // Overrun or suspend: start again; what was lost is lost.
    if (snd_pcm_recover(pcm_, int(got), 1) < 0) return -1;
    snd_pcm_start(pcm_);
    return 0;
  };
  return drain_.Read(readChunk, [this](int ms) { snd_pcm_wait(pcm_, ms); }, block, bytes, waitMs);
}

void AlsaCapture::close() {
  if (pcm_) {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
  drain_.Clear();
}

}  // namespace platform::audio
