#pragma once
// Whether a song that plays has stopped moving because its file stopped
// answering: its position and the places mpv's reads of its file stand at
// have both stood still for kStillMs while it played. What mpv has cached
// goes on playing a while after a share or a stick has gone quiet (the
// position moves, the reads stand), and a file that is slow but answers
// moves its reads however long the song waits for it: neither counts. A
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
  bool Stalled(qint64 nowMs, bool playing, long positionMs, const std::vector<qint64>& readPlaces);
  // Whether the song stood still between its last two looks while playing:
  // mpv may be held by the file already, so closing it must not wait on it.
  bool StandingStill() const { return watching_ && lastLook_ > stillSince_; }

 private:
  bool watching_ = false;
  qint64 stillSince_ = 0;
  qint64 lastLook_ = 0;
  long position_ = 0;
  std::vector<qint64> places_;
};

}  // namespace platform::mci
