#include "platform/mci/PlayStallWatch.h"

namespace platform::mci {

bool PlayStallWatch::Stalled(qint64 nowMs, bool playing, long positionMs, const std::vector<qint64>& readPlaces) {
  if (!playing) {
    watching_ = false;
    return false;
  }
  lastLook_ = nowMs;
  if (!watching_ || positionMs != position_ || readPlaces != places_) {
    watching_ = true;
    stillSince_ = nowMs;
    position_ = positionMs;
    places_ = readPlaces;
    return false;
  }
  return nowMs - stillSince_ >= kStillMs;
}

}  // namespace platform::mci
