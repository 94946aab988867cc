#pragma once
// One sound-effect graph: an audio-only mpv instance (video is switched off,
// so no file can open a window) created on first use. Several players sound
// at once and mix with the song; each follows the session volume. Failures
// raise platform::BasicError with the number and text a log entry carries.
#include <QString>
#include <memory>

namespace platform::mci {
class MpvPlayer;
}

namespace platform::effects {

// DirectShow's "cannot render this file" (VFW_E_CANNOT_RENDER).
inline constexpr long kCannotRender = -2147220968;

class EffectPlayer {
 public:
  EffectPlayer();
  ~EffectPlayer();

  // Ends whatever this player sounds and loads the file, stopped at its start.
  void open(const QString& path);
  void play();
  // Stops and rewinds to 0; raises Object variable not set (91) with no file.
  void stop();
  // Hundredths of a decibel, -10000 (silent) .. 0 (full).
  void setVolume(long hundredthsOfDb);

  bool hasFile() const;
  bool isSounding() const;
  // Whether mpv drew or opened any video output (never, by construction).
  bool videoOutputActive() const;

 private:
  platform::mci::MpvPlayer& graph();
  std::unique_ptr<platform::mci::MpvPlayer> mpv_;
  double amplitude_ = 1.0;
};

}  // namespace platform::effects
