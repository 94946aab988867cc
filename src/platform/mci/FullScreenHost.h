#pragma once
// Full-screen video for a device whose picture box is smaller than the
// screen: the video surface moves into a borderless window over the whole
// screen and goes back into its picture box on Esc, on a click, at the end
// of the song, or when the device closes (the surface goes away).
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace platform::mci {

class VideoSurface;

class FullScreenHost : public QWidget {
  Q_OBJECT
 public:
  // ended is asked a few times a second; true sends the video back.
  FullScreenHost(VideoSurface* surface, QWidget* home, std::function<bool()> ended);
  ~FullScreenHost() override;

  // Gives the surface back to its picture box and closes the window.
  void Return();
  static bool ScreenLargerThan(const QWidget* box);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<VideoSurface> surface_;
  QPointer<QWidget> home_;
  std::function<bool()> ended_;
  QTimer watch_;
  bool returned_ = false;
  bool destroying_ = false;
};

}  // namespace platform::mci
