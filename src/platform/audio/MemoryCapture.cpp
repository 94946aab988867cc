/*
 * Backs every MemoryCapture with one function-local Script that tests fill through the memory
 * functions and that outlives each source. open either fails with the scripted text or counts the
 * source as open; read logs its wait, then either makes never-empty data through the drain or
 * hands out the next queued block, padded or cut to the size asked. close undoes open's count
 * once. ResetCapture clears the queue and counters but not the open count, which follows the
 * sources still open.
 */
#include "platform/audio/MemoryCapture.h"

#include <QList>
#include <algorithm>

namespace platform::audio {

namespace {
struct Script {
  QList<QByteArray> blocks;
  QList<int> waits;
  QString failText;
  // open is the sources open now (close lowers it); opens counts successful opens since the reset.
  int open = 0;
  int opens = 0;
  // Below 0 reads take the queued blocks; 0..128 makes reads never empty at that peak.
  int neverEmptyPeak = -1;
  qint64 neverEmptyTaken = 0;
};
Script& script() {
  static Script s;
  return s;
}
}  // namespace

MemoryCapture::~MemoryCapture() { close(); }

int MemoryCapture::open(QString* errorText) {
  Script& s = script();
  if (!s.failText.isEmpty()) {
    if (errorText) *errorText = s.failText;
    return -2;  // -ENOENT, as ALSA answers without a card
  }
  open_ = true;
  ++s.open;
  ++s.opens;
  return 0;
}

bool MemoryCapture::read(QByteArray* block, int bytes, int waitMs) {
  Script& s = script();
  block->clear();
  // Each read's wait is logged, open or not, before any return.
  s.waits << waitMs;
  if (open_ && s.neverEmptyPeak >= 0) {
    const auto readChunk = [&s](char* buf, long size) -> long {
      std::fill(buf, buf + size, char(128));
      // The peak comes back every 100 samples, so every block holds it.
      for (long i = 50; i < size; i += 100) buf[i] = char(s.neverEmptyPeak == 128 ? 0 : 128 + s.neverEmptyPeak);
      s.neverEmptyTaken += size;
      return size;
    };
    return drain_.Read(readChunk, [](int) {}, block, bytes, waitMs);
  }
  // A closed source, an empty queue or a size of 0 or less reads as no buffer and leaves the queue
  // untouched.
  if (!open_ || s.blocks.isEmpty() || bytes <= 0) return false;
  QByteArray next = s.blocks.takeFirst();
  // A 3-byte block read with bytes 5 gains two 128s; a longer block is cut to bytes and its tail
  // is lost.
  if (next.size() < bytes) next.append(QByteArray(bytes - next.size(), char(128)));
  *block = next.left(bytes);
  return true;
}

void MemoryCapture::close() {
  // The destructor also calls close, so this guard makes the open count drop once per open.
  if (!open_) return;
  open_ = false;
  --script().open;
}

namespace memory {
void ResetCapture() {
  Script& s = script();
  s.blocks.clear();
  s.waits.clear();
  s.failText.clear();
  s.opens = 0;
  s.neverEmptyPeak = -1;
  s.neverEmptyTaken = 0;
}
void FailCaptureOpen(const QString& errorText) { script().failText = errorText; }
void PushCaptureBlock(const QByteArray& block) { script().blocks.append(block); }
void PushCapturePeak(int peak, int bytes) {
  QByteArray block(bytes, char(128));
  peak = std::clamp(peak, 0, 128);
  // Magnitude 128 is only reached by a byte of 0; below it, 128 + peak.
  if (bytes > 0) block[bytes / 2] = char(peak == 128 ? 0 : 128 + peak);
  script().blocks.append(block);
}
void SetCaptureNeverEmpty(int peak) { script().neverEmptyPeak = std::min(peak, 128); }
qint64 NeverEmptyBytesTaken() { return script().neverEmptyTaken; }
int QueuedCaptureBlocks() { return int(script().blocks.size()); }
QList<int> CaptureWaits() { return script().waits; }
int OpenCaptures() { return script().open; }
int TotalCaptureOpens() { return script().opens; }
}  // namespace memory

}  // namespace platform::audio
