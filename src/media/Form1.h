#pragma once
// The player's hidden microphone monitor. Every 200 ms it takes one level
// reading from SoundMeter and
//   - counts the ticks in which the singer is heard (VocalCut().Sound1);
//   - in the automatic vocal mode, while a song plays, switches the song to
//     the music-only channel as soon as the singer is heard and back to the
//     guide vocal after a pause of the hold step + 2 ticks.
// Its public values live in media::VocalCut() so that they exist before the
// window is loaded. The window is never shown.
#include <QTimer>
#include <QWidget>

namespace media {

class Form1 : public QWidget {
  Q_OBJECT
 public:
  // Loads the one monitor (creating it hidden) when it is not loaded yet, and
  // returns it. Load starts the capture; the timer runs only when it started.
  static Form1* Load();
  // nullptr when not loaded.
  static Form1* IfLoaded();
  // Stops the timer, releases the capture and destroys the window.
  static void Unload();

  void Form_Load();
  void Form_Unload();
  // One monitor tick (the timer calls it every 200 ms).
  void Timer1_Timer();

  QTimer Timer1;
  int quietTicks() const { return QuietTicks_; }

 private:
  explicit Form1(QWidget* parent = nullptr);
  int QuietTicks_ = 0;
  bool inTick_ = false;
};

}  // namespace media
