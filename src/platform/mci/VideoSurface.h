#pragma once
// The native child window a song's video is drawn into. It lives inside the
// caller's picture box, covers it unless "put window" places it otherwise,
// and is shown only while a file with a video track is open, so an audio
// song leaves the picture box's own picture visible.
#include <QWidget>
#include <functional>

namespace platform::mci {

class VideoSurface : public QWidget {
  Q_OBJECT
 public:
  explicit VideoSurface(QWidget* parent);
  ~VideoSurface() override;
  // Called while the surface is being destroyed, before its native window
  // goes: whoever draws into it must stop first.
  std::function<void()> beforeDestroy;
  // The native window id mpv draws into (creates the native window).
  qint64 nativeId();
};

}  // namespace platform::mci
