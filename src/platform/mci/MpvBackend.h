#pragma once
// The real backend: each open alias is one mpv instance created for that
// open (with its video window set before mpv starts) and destroyed by close,
// so every device starts in stereo, sound on, at normal speed.
// "play … fullscreen" in a picture box smaller than its screen plays the file
// in a second instance over the whole screen while the box's instance waits;
// Esc, a click or the end of the song brings the device back into the box at
// the position reached. A command that stops the play (pause, stop, seek, a
// plain play) ends the full screen first; the others act on the instance that
// plays, so status answers from it.
// An open with the word "notify" answers at once and loads the file aside
// (MpvLoad): until it is loaded the device answers "status … mode" with
// "not ready" and refuses the other commands (MCI's device not ready), and a
// file that cannot be loaded, or that leaves a look at it unanswered for the
// open's limit, makes every command but close answer the open's refusal.
// A song whose file stops answering while it plays (PlayStallWatch, asked at
// each "status … mode") is refused so too, as an open that did not answer
// in time; its close lets mpv go aside, never waiting on mpv or the file, as
// does the close of a song that stood still at its last look or whose file
// on a share holds a read of mpv's (End pressed before the limit). The windows of a
// device closed so are hidden, and destroyed once mpv has let go of them.
#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

#include "platform/mci/Backend.h"
#include "platform/mci/FullScreenWindow.h"
#include "platform/mci/MpvLoad.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/mci/PlayStallWatch.h"
#include "platform/mci/VideoSurface.h"

namespace platform::mci {

class MpvBackend : public Backend {
 public:
  ~MpvBackend() override;
  int execute(const MciCommand& command, QString* reply, const QString& openPath) override;

  // Bounds of the synchronous waits, and how long a "notify" open's look at
  // its file may go unanswered. mpv answers every open (the file loaded, or
  // why not) and every seek: the bounds only guard against a read that
  // hangs, and are far above what a machine with many more runnable threads
  // than cores takes, so that a busy machine never fails a song it can play.
  static constexpr int kOpenTimeoutMs = 30000;
  static constexpr int kSeekTimeoutMs = 10000;

 private:
  struct Device {
    std::unique_ptr<MpvPlayer> player;  // the instance that plays
    QString path;                       // absolute
    QString file;                       // canonical, once loaded: where mpv's reads are looked for
    QPointer<QWidget> parent;
    QPointer<VideoSurface> surface;
    bool hasVideo = false;
    int channels = 0;
    QString source = QStringLiteral("stereo");
    // Set by seek: the device stands stopped at this position until played.
    std::optional<long> stoppedAt;
    bool restartOnPlay = false;
    bool started = false;  // has played since it was opened
    // While a "notify" open loads the file; then the open's refusal, if any.
    std::unique_ptr<MpvLoad> loading;
    int refusal = 0;
    // While full screen: the window, and the picture box's instance waiting.
    QPointer<FullScreenWindow> fullScreen;
    std::unique_ptr<MpvPlayer> parkedPlayer;
    PlayStallWatch stallWatch;
    ~Device();
  };

  int open(const MciCommand& command, const QString& openPath);
  // Once the file is loaded: what the open learns of it.
  void settle(Device& device);
  // A command to a device of a "notify" open: where its load stands decides.
  int executeWhileLoading(Device& device, const MciCommand& command, QString* reply);
  int play(Device& device, const MciCommand& command);
  int playFullScreen(const std::shared_ptr<Device>& device, const MciCommand& command);
  void leaveFullScreen(Device& device);
  int resume(Device& device);
  int seek(Device& device, const MciCommand& command);
  int status(Device& device, const MciCommand& command, QString* reply);
  // Whether the song has stopped answering while it played: then the device
  // is refused from now on and its instances are let go aside at its close.
  static bool StoppedAnswering(Device& device);
  int set(Device& device, const MciCommand& command);
  int setaudio(Device& device, const MciCommand& command);
  int put(Device& device, const MciCommand& command);
  static long lengthMs(Device& device);
  static long positionMs(Device& device);

  QHash<QString, std::shared_ptr<Device>> devices_;  // by upper-case alias
};

}  // namespace platform::mci
