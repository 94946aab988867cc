#pragma once
// Plays one short sound (a cheer, applause, a score jingle) over whatever song
// the media channel plays. Each owner keeps its own instance; instances mix
// with the song and with each other. Sound only: a video file never opens a
// window. Failures are logged under "clsSTMovie" and the method's name.
#include <QString>
#include <memory>

namespace platform::effects {
class EffectPlayer;
}

class clsSTMovie {
 public:
  clsSTMovie();
  ~clsSTMovie();
  clsSTMovie(const clsSTMovie&) = delete;
  clsSTMovie& operator=(const clsSTMovie&) = delete;

  // Ends this instance's sound and loads the file, stopped at its start. The
  // file is looked at and loaded aside: a play meanwhile sounds once it has
  // loaded, and a load that fails (or gets no answer) is logged when it ends.
  // The rectangle and target window are accepted and not used.
  void ST_OpenFile(const QString& Filename, long rectTop = 0, long rectLeft = 0, long rectWidth = 0,
                   long rectHeight = 0, long hWndTarget = 0);
  void ST_Play();
  // Stops and rewinds to 0. With no file loaded the rewind fails: the player
  // logs it, the manager stays silent.
  void ST_Stop();
  // Hundredths of a decibel of attenuation, clamped to -10000..0; the clamped
  // value is written back into the caller's variable.
  void ST_SetVolume(long& newVolume);

  // True while the instance is sounding (not stopped, not at its end).
  bool isSounding() const;

 private:
  std::unique_ptr<platform::effects::EffectPlayer> graph_;
};
