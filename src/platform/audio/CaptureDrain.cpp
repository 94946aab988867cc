#include "platform/audio/CaptureDrain.h"

#include <QElapsedTimer>
#include <algorithm>

namespace platform::audio {

bool CaptureDrain::Read(const ReadChunk& readChunk, const WaitForData& waitForData, QByteArray* block, int bytes,
                        int waitMs) {
  block->clear();
  if (bytes <= 0) return false;
  QElapsedTimer clock;
  clock.start();
  long budget = kReadBudget;
  char chunk[kChunk];
  while (true) {
    // Take what is there now, within the budget and the time (at least one
    // chunk, however late it is).
    while (budget > 0) {
      const long got = readChunk(chunk, std::min<long>(kChunk, budget));
      if (got < 0) return false;
      if (got == 0) break;
      budget -= got;
      const long room = bytes - pending_.size();
      if (room > 0) pending_.append(chunk, int(std::min(got, room)));
      if (clock.elapsed() > waitMs) break;
    }
    if (pending_.size() >= bytes) break;
    const qint64 left = waitMs - clock.elapsed();
    if (left <= 0 || budget <= 0) return false;
    waitForData(int(left));
  }
  *block = pending_.left(bytes);
  pending_.clear();
  return true;
}

}  // namespace platform::audio
