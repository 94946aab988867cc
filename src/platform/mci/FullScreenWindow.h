#pragma once
// The window "play … fullscreen" shows a video in when the device's picture
// box is smaller than its screen: a frameless top-level window over that whole
// screen, black, with a native window of its own for a second mpv instance to
// draw into. It knows nothing of mpv: it asks to be left on Esc or a click,
// and on the end of the song, which it learns by polling.
#include <QTimer>
#include <QWidget>
#include <functional>

class QScreen;

namespace platform::mci {

class FullScreenWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FullScreenWindow(QScreen* screen);
  ~FullScreenWindow() override;

  // Called on Esc, a click or a close of the window.
  std::function<void()> leaveRequested;
  // Polled while the window shows; true ends the full screen.
  std::function<bool()> finished;
  // Called while the window is being destroyed, before its native window
  // goes: whoever draws into it must stop first.
  std::function<void()> beforeDestroy;

  // The native window id mpv draws into (creates the native window).
  qint64 nativeId();

  static constexpr int kEndPollMs = 100;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void requestLeave();
  QTimer endPoll_;
};

}  // namespace platform::mci
