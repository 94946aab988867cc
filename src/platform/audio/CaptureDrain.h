#pragma once
// The read loop of a capture device, shared by the ALSA source and the
// scripted one: it takes what the device holds in chunks and keeps the oldest
// block since the last reading (the rest is stale by the next one). One
// reading takes at most kReadBudget bytes from the device and stops draining
// at its wait limit, so a device that always has data (ALSA's "null", a
// "file" plugin) costs a bounded time and no memory beyond one block.
#include <QByteArray>
#include <functional>

namespace platform::audio {

class CaptureDrain {
 public:
  // Bytes one reading takes from the device at most: four seconds of 8 kHz
  // mono, more than a device buffer holds between two readings.
  static constexpr int kReadBudget = 32768;
  static constexpr int kChunk = 4096;

  // One non-blocking read of at most `size` bytes into buf: the bytes read,
  // 0 when nothing is there now, below 0 when capture has failed for good.
  using ReadChunk = std::function<long(char* buf, long size)>;
  // Waits at most ms for data to arrive.
  using WaitForData = std::function<void(int ms)>;

  // The next `bytes` bytes, waiting at most waitMs for them; false (and
  // nothing in block) when they did not come in time or capture failed.
  bool Read(const ReadChunk& readChunk, const WaitForData& waitForData, QByteArray* block, int bytes, int waitMs);
  void Clear() { pending_.clear(); }

 private:
  QByteArray pending_;  // never more than one block
};

}  // namespace platform::audio
