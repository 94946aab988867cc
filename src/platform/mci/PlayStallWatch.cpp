/*
 * Stalled restarts two clocks at each look where the song moved, and reports a stall once either
 * clock is kStillMs old.
 */
#include "platform/mci/PlayStallWatch.h"

namespace platform::mci {

bool PlayStallWatch::Stalled(qint64 nowMs, bool playing, long positionMs, const std::vector<qint64>& readPlaces,
                             bool readWaiting) {
  if (!playing) {
    watching_ = false;
    return false;
  }
  lastLook_ = nowMs;
  // A first look after a pause counts as movement, so time spent paused never adds up.
  const bool readsStand = watching_ && readPlaces == places_;
  if (!readsStand || !readWaiting) readHeldSince_ = nowMs;
  if (!readsStand || positionMs != position_) stillSince_ = nowMs;
  watching_ = true;
  position_ = positionMs;
  places_ = readPlaces;
  return nowMs - stillSince_ >= kStillMs || nowMs - readHeldSince_ >= kStillMs;
}

}  // namespace platform::mci
