#pragma once
// The scripted capture source of tests (TUNORA_AUDIO=memory). A test queues
// blocks or peaks; each read takes the next block, and an empty queue reads
// as "no buffer came". Or it makes the device never empty, as ALSA's "null"
// device is: reads then go through the same drain as the ALSA source. The
// script outlives the sources that read it.
#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/audio/CaptureDrain.h"
#include "platform/audio/CaptureSource.h"

namespace platform::audio {

class MemoryCapture : public CaptureSource {
 public:
  ~MemoryCapture() override;
  int open(QString* errorText) override;
  bool read(QByteArray* block, int bytes, int waitMs) override;
  void close() override;

 private:
  bool open_ = false;
  CaptureDrain drain_;
};

namespace memory {
void ResetCapture();
// The next opens fail with this text (empty: they succeed).
void FailCaptureOpen(const QString& errorText);
// Queues one block; a block shorter than a read is padded with silence (128).
void PushCaptureBlock(const QByteArray& block);
// Queues a block of `bytes` samples whose peak magnitude is `peak` (0..128).
void PushCapturePeak(int peak, int bytes = 800);
int QueuedCaptureBlocks();
// From now on the device always holds data of this peak, however much is
// taken (below 0: back to the queued blocks).
void SetCaptureNeverEmpty(int peak);
// Bytes taken from the never-empty device since the reset.
qint64 NeverEmptyBytesTaken();
// The longest wait (ms) each read since the reset was allowed, in order.
QList<int> CaptureWaits();
int OpenCaptures();      // sources open right now
int TotalCaptureOpens(); // opens that succeeded since the reset
}  // namespace memory

}  // namespace platform::audio
