#pragma once
// One sound-effect graph: an audio-only mpv instance (video is switched off,
// so no file can open a window). Several players sound at once and mix with
// the song; each follows the session volume. Failures raise
// platform::BasicError with the number and text a log entry carries.
//
// A file is looked at and loaded on a thread of its own (MpvLoad), so the
// window's thread never waits on a share or a disk that stops answering:
// open() returns at once, and a play asked for meanwhile starts once the file
// has loaded. A file that does not load (missing, unplayable, or no answer
// within the limit) sounds nothing and is handed to whenOpenFails. An
// instance whose file holds a read of mpv's is destroyed aside.
#include <QString>
#include <functional>
#include <memory>

#include "platform/basic/BasicError.h"

namespace platform::mci {
class MpvLoad;
class MpvPlayer;
}

namespace platform::effects {

// DirectShow's "cannot render this file" (VFW_E_CANNOT_RENDER).
inline constexpr long kCannotRender = -2147220968;

class EffectPlayer {
 public:
  EffectPlayer();
  ~EffectPlayer();

  // Ends whatever this player sounds and starts loading the file, to stand
  // stopped at its start. Raises only when mpv cannot start.
  void open(const QString& path);
  // Sounds the file, at once when loaded, else once its load ends.
  void play();
  // Stops and rewinds to 0 (a play asked for during a load is dropped);
  // raises Object variable not set (91) with no file opened.
  void stop();
  // Hundredths of a decibel, -10000 (silent) .. 0 (full).
  void setVolume(long hundredthsOfDb);
  // Called on the window's thread with the failure of a load that ended
  // without a file.
  void whenOpenFails(std::function<void(const BasicError&)> failed) { openFailed_ = std::move(failed); }

  // Whether a file is loaded; whether a load has not ended yet.
  bool hasFile() const;
  bool loading() const { return load_ != nullptr; }
  bool isSounding() const;
  // Whether mpv drew or opened any video output (never, by construction).
  bool videoOutputActive() const;

 private:
  std::unique_ptr<platform::mci::MpvPlayer> NewGraph() const;
  platform::mci::MpvPlayer& graph();
  // Takes the instance of a load that ended, or reports its failure.
  void settleLoad();
  void dropGraph();
  std::unique_ptr<platform::mci::MpvPlayer> mpv_;
  std::unique_ptr<platform::mci::MpvLoad> load_;
  QString file_;  // the loaded file, as its descriptors name it
  std::function<void(const BasicError&)> openFailed_;
  double amplitude_ = 1.0;
  bool playWhenLoaded_ = false;
};

}  // namespace platform::effects
