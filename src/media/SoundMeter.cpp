#include "media/SoundMeter.h"

#include <QByteArray>
#include <cstdlib>
#include <memory>

#include "core/mConfig.h"
#include "platform/audio/CaptureSource.h"

namespace SoundMeter {

long BufferSize = 800;

namespace {

constexpr long kCopyAreaSize = 5001;
// A buffer takes 100 ms to fill and the monitor reads every 200 ms, so one is
// normally waiting. The wait for a late one is bounded; after a miss the next
// readings do not wait at all until buffers come again, so a device that
// stopped (unplugged, reset) costs the player nothing.
constexpr int kWaitMs = 120;

struct Capture {
  std::unique_ptr<platform::audio::CaptureSource> source;
  bool late = false;
};

Capture& capture() {
  static Capture c;
  return c;
}

}  // namespace

int StartInput() {
  Capture& c = capture();
  StopInput();
  if (BufferSize < 1 || BufferSize > kCopyAreaSize) return 0;
  auto source = platform::audio::CreateCaptureSource();
  QString errorText;
  if (source->open(&errorText) != 0) {
    // The source releases itself here: nothing stays allocated after a failure.
    mConfig::msgErrLog(QStringLiteral("SoundMeter"), QStringLiteral("StartInput"),
                       QStringLiteral("9999 '  ") + errorText);
    return 0;
  }
  c.source = std::move(source);
  c.late = false;
  return -1;
}

void StopInput() {
  Capture& c = capture();
  if (c.source) c.source->close();
  c.source.reset();
}

int GetPeakLevel() {
  Capture& c = capture();
  if (!c.source || BufferSize < 1 || BufferSize > kCopyAreaSize) return 0;
  QByteArray block;
  if (!c.source->read(&block, int(BufferSize), c.late ? 0 : kWaitMs)) {
    c.late = true;
    return 0;
  }
  c.late = false;
  int peak = 0;
  for (const char sample : block) {
    const int magnitude = std::abs(int(static_cast<unsigned char>(sample)) - 128);
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}

}  // namespace SoundMeter
