#pragma once
// One libmpv instance with the options every player of the programs shares
// (no config, no scripts, no keys, keep-open, exact seeks, paused on load),
// and the synchronous, bounded waits that the MCI layer and the sound-effect
// player build on. The instance joins the process-wide session volume while
// it lives. All calls come from the user-interface thread (MpvLoad lends an
// instance to a thread of its own while it loads); waiting never runs the Qt
// event loop. An instance whose load did not end within its limit is stuck on
// its file: destroying it hands it to a thread that destroys it whenever mpv
// lets go, so that nothing waits for it, the program's exit included. libmpv is reached through MpvLibrary, loaded at run time:
// Create fails with the loader's reason when the library is missing.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

struct mpv_handle;

namespace platform::mci {

struct MpvLibrary;

using MpvOptions = QList<std::pair<QByteArray, QByteArray>>;

// Options applied after the defaults to every new instance (tests choose
// ao=null or ao=pcm here). Empty by default.
void SetExtraMpvOptions(const MpvOptions& options);
MpvOptions ExtraMpvOptions();

// Process-wide output level 0..65535, like the wave-out volume it replaces:
// every instance plays at mpv volume 100 * cbrt(factor * level / 65535).
void SetSessionLevel(quint16 level);
quint16 SessionLevel();
double MpvVolumeFor(double factor, quint16 level);

class MpvPlayer {
 public:
  struct Setup {
    bool video = true;     // false: vid=no, nothing can open a window
    qint64 wid = 0;        // native window the video is drawn into (0: none)
    double volumeFactor = 1.0;
  };
  // nullptr with the reason in error when mpv cannot start.
  static std::unique_ptr<MpvPlayer> Create(const Setup& setup, QString* error);
  ~MpvPlayer();
  MpvPlayer(const MpvPlayer&) = delete;
  MpvPlayer& operator=(const MpvPlayer&) = delete;

  // Loads a local file (an absolute path, handed to mpv as one argument),
  // paused at its start. False with mpv's reason when it fails or does not
  // load within timeoutMs.
  bool load(const QString& absolutePath, int timeoutMs, QString* error);
  bool loaded() const { return loaded_; }
  // The two halves of load, for a thread that loads (MpvLoad): the file
  // handed to mpv, then the wait for it. A wait given `keepWaiting` waits in
  // short steps, asking it between them, and ends once it answers false;
  // a negative timeoutMs sets no limit besides. Neither touches what the
  // instances share.
  bool startLoad(const QString& absolutePath, QString* error);
  bool waitLoaded(int timeoutMs, QString* error, const std::function<bool()>& keepWaiting = {});
  // True once a load did not end in time (or was let go while it ran), or
  // once the instance was taken for stuck on its file.
  bool stuck() const { return stuck_; }
  // Takes the instance for stuck on its file (a song whose file stopped
  // answering while it played, or one closed while its file may hold it):
  // it is only ever destroyed aside.
  void markStuck() { stuck_ = true; }
  // Runs `done` on the window's thread once the instance has been destroyed
  // and mpv has let go of its window: at once when destroyed in place, later
  // (or never, while its file holds it) when destroyed aside.
  void whenLetGo(std::function<void()> done) { letGo_ = std::move(done); }
  // For an instance that loads on another thread: it leaves the session
  // volume meanwhile, and joins it again (at the level of now) when taken.
  void leaveSession();
  void joinSession();
  // Unloads the file (its sound ends at once).
  void unload();

  bool setPaused(bool paused);
  bool paused();
  // Exact seek; waits until playback restarted at the new position.
  bool seekExact(double seconds, int timeoutMs);

  double duration();   // seconds, 0 when unknown
  double timePos();    // seconds, 0 when unknown
  bool eofReached();
  bool hasVideoTrack();
  int audioChannels();

  bool setString(const char* name, const QString& value);
  bool setDouble(const char* name, double value);
  bool setFlag(const char* name, bool value);
  QString getString(const char* name);
  double getDouble(const char* name, bool* ok = nullptr);

  // Waits until mpv reports the event (true) or timeoutMs passes (false).
  bool waitForEvent(int eventId, int timeoutMs);
  void drainEvents();

  void setVolumeFactor(double factor);
  void applySessionVolume();

 private:
  MpvPlayer(std::shared_ptr<const MpvLibrary> mpv, mpv_handle* handle, double volumeFactor);
  void rememberVideoOutput();
  std::shared_ptr<const MpvLibrary> mpv_;
  mpv_handle* handle_;
  double volumeFactor_;
  bool loaded_ = false;
  bool stuck_ = false;
  bool inSession_ = true;
  std::function<void()> letGo_;
};

}  // namespace platform::mci
