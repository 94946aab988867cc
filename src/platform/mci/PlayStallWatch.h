#pragma once
// Whether a song that plays has stopped because its file stopped answering:
// a read of mpv's has waited on the file at the same place for kStillMs
// while it played, or its position and the places mpv's reads of its file
// stand at have both stood still that long. What mpv has cached goes on
// playing a while after a share or a stick has gone quiet: the song is
// given up once the read has waited the limit, not the limit after the
// cache ran dry. A full cache (the reads stand, none waiting) and a file
// that is slow but answers (its reads move) never count. A
// song that is paused, stopped at a place or at its end never counts, and
// the time it stood so is not counted once it plays again.
#include <QtGlobal>
#include <vector>

namespace platform::mci {

class PlayStallWatch {
 public:
  // How long a playing song's position and reads may both stand still.
  static constexpr qint64 kStillMs = 30000;

  // One look at the song: the time of the look (ms of a steady clock),
  // whether it plays, its position and where mpv's reads of its file stand.
  // True once the song has stood still for kStillMs of looks while playing.
  // `readWaiting`: whether a read of the file is waiting on the system.
  bool Stalled(qint64 nowMs, bool playing, long positionMs, const std::vector<qint64>& readPlaces,
               bool readWaiting = false);
  // Whether the song stood still between its last two looks while playing:
  // mpv may be held by the file already, so closing it must not wait on it.
  bool StandingStill() const { return watching_ && lastLook_ > stillSince_; }

 private:
  bool watching_ = false;
  qint64 stillSince_ = 0;
  qint64 readHeldSince_ = 0;
  qint64 lastLook_ = 0;
  long position_ = 0;
  std::vector<qint64> places_;
};

}  // namespace platform::mci
